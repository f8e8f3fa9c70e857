/*
 * Appends one entry, such as "A.enter" for the label "A", to a caller-owned vector in each of five
 * overridden lifecycle callbacks. The Scene version runs first, so whatever it triggers is
 * recorded ahead of the scene's own entry. Scenes given the same journal leave one interleaved
 * order in it.
 */
#pragma once
// A scene that writes its lifecycle callbacks into a shared journal, so
// tests can compare the exact order across scene changes.

#include <string>
#include <vector>

#include "engine/scene/Scene.h"

namespace scene_tests {

using Journal = std::vector<std::string>;

class RecordingScene : public engine::Scene {
public:
    static RecordingScene* create(std::string label, Journal& journal) {
        auto* scene = new RecordingScene(std::move(label), journal);
        return autoreleaseAfterInit(scene);
    }

    void onEnter() override {
        Scene::onEnter();
        journal_.push_back(label_ + ".enter");
    }
    void onEnterTransitionDidFinish() override {
        Scene::onEnterTransitionDidFinish();
        journal_.push_back(label_ + ".enterFinished");
    }
    void onExitTransitionDidStart() override {
        Scene::onExitTransitionDidStart();
        journal_.push_back(label_ + ".exitStarted");
    }
    void onExit() override {
        Scene::onExit();
        journal_.push_back(label_ + ".exit");
    }
    void cleanup() override {
        Scene::cleanup();
        journal_.push_back(label_ + ".cleanup");
    }

private:
    RecordingScene(std::string label, Journal& journal) : label_(std::move(label)), journal_(journal) {}

    std::string label_;
    // Held by reference, so the journal must outlive the scene, whose cleanup() also writes to it.
    Journal& journal_;
};

} // namespace scene_tests
