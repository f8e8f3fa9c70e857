/*
 * Writes small JSON layouts into a temporary content folder, loads them through LayoutLoader and
 * checks the nodes, timelines and log lines that come out. Layouts are mostly asked for by a .csb
 * name, which the loader maps to a .json file. A LogCapture is set up just before a load so that
 * its lines belong to that load, and several tests with sound layouts expect it to stay empty.
 * Loaded data is cached, so a test that rewrites one file clears the cache before each load. Bad
 * input is expected to give a usable root and a log line, never a null root.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>

#include "engine/layout/LayoutLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "tests/scene/ContentFolder.h"
#include "tests/support/SceneHarness.h"
#include "tests/support/TestSupport.h"

using namespace engine;

namespace {

class LayoutLoaderTest : public testing::Test {
protected:
    testing_support::SceneHarness harness;
    // Built after the harness and destroyed before it, so the search paths are switched and put
    // back while the harness exists.
    scene_tests::ContentFolder content;
};

TEST_F(LayoutLoaderTest, TheContentNameMapsToAJsonFileAndIsKeptOnTheRoot) {
    EXPECT_EQ(LayoutLoader::fileNameFor("scene/MainScene.csb"), "scene/MainScene.json");
    // The dot in the folder name must not pass for an extension: cutting at the last dot of the
    // whole path would give "node/a.json".
    EXPECT_EQ(LayoutLoader::fileNameFor("node/a.b/Thing"), "node/a.b/Thing.json");
    EXPECT_EQ(LayoutLoader::fileNameFor("layer/Popup.json"), "layer/Popup.json");

    content.write("scene/Small.json", R"({ "root": { "name": "Root", "size": [10, 20] } })");
    Node* root = LayoutLoader::createNode("scene/Small.csb");
    EXPECT_EQ(root->getName(), "Root");
    // The root keeps the name it was asked for, .csb included, not that of the JSON file that was
    // read.
    EXPECT_EQ(root->getLayoutName(), "scene/Small.csb");
    EXPECT_EQ(root->getContentSize(), (Size{10, 20}));
}

TEST_F(LayoutLoaderTest, AScrollViewTakesItsDirectionInnerSizeAndBounce) {
    content.write("node/List.json", R"({ "root": { "type": "ScrollView", "name": "List", "size": [300, 300],
        "innerSize": [900, 300], "direction": "horizontal", "bounce": true } })");
    testing_support::LogCapture log;
    auto* list = dynamic_cast<ScrollView*>(LayoutLoader::createNode("node/List.csb"));
    ASSERT_NE(list, nullptr);
    // gtest evaluates the streamed message only when the expectation fails, which means there is a
    // line, so front() is not called on an empty list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    EXPECT_EQ(list->getDirection(), ScrollView::Direction::Horizontal);
    EXPECT_EQ(list->getInnerContainerSize(), (Size{900, 300}));
    EXPECT_TRUE(list->isBounceEnabled());
    EXPECT_FALSE(ScrollView::create()->isBounceEnabled()) << "clamped unless a layout asks";
}

TEST_F(LayoutLoaderTest, TheSampleLayoutBuildsEveryNodeTypeWithoutComplaints) {
    // From here on the files come from the repository; the destructor of content still brings back
    // the paths that were set before the test.
    content.useRepositoryContent();
    testing_support::LogCapture log;
    Node* root = LayoutLoader::createNode("layout/sample/Gallery.csb");
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();

    auto* title = dynamic_cast<Text*>(root->findNode("Header/Title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getString(), "ギャラリー Gallery");
    EXPECT_EQ(title->getOutlineSize(), 2);
    EXPECT_EQ(dynamic_cast<LoadingBar*>(root->findNode("Header/ExpBar"))->getPercent(), 65);
    EXPECT_EQ(dynamic_cast<Sprite*>(root->findNode("Star"))->getContentSize(), (Size{64, 64}));
    EXPECT_NE(dynamic_cast<ImageView*>(root->findNode("Icon")), nullptr);
    auto* ok = dynamic_cast<Button*>(root->findNode("OkBtn"));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->getTitleText(), "OK");
    EXPECT_EQ(ok->getContentSize(), (Size{200, 80}));
    auto* off = dynamic_cast<Button*>(root->findNode("OffBtn"));
    EXPECT_EQ(off->getCurrentTextureFile(), "layout/sample/button_disabled.png");
    EXPECT_NE(dynamic_cast<ScrollView*>(root->findNode("List")), nullptr);
    // Row2 is found directly under List: a path needs no step for the scroll view's inner
    // container.
    EXPECT_NE(dynamic_cast<Text*>(root->findNode("List/Row2/Label")), nullptr);
    EXPECT_EQ(dynamic_cast<EditBox*>(root->findNode("NameEditBox"))->getMaxLength(), 10);
    auto* sparkle = dynamic_cast<ParticleSystem*>(root->findNode("Sparkle"));
    ASSERT_NE(sparkle, nullptr);
    EXPECT_EQ(sparkle->getDefinition().maxParticles, 60);
    // The badge comes from a layout file of its own. It carries that file's name, and a path from
    // the outer root goes straight through it to its child Count.
    Node* badge = root->findNode("Header/Badge");
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->getLayoutName(), "layout/sample/Badge.csb");
    EXPECT_EQ(badge->getPosition(), (Vec2{640, 75}));
    EXPECT_NE(root->findNode("Header/Badge/Count"), nullptr);

    // The tree and the timeline sit in the same layout but are loaded by separate calls, both with
    // the .csb name.
    auto timeline = LayoutLoader::loadTimelineData("layout/sample/Gallery.csb");
    EXPECT_TRUE(timeline->findAnimation("In"));
    EXPECT_TRUE(timeline->findAnimation("Idle"));
    EXPECT_EQ(timeline->duration, 90);
}

TEST_F(LayoutLoaderTest, BadInputLoadsWhatItCanAndLogsOneLineNamingTheFile) {
    struct Case {
        const char* what;
        const char* json; // null: no file at all
        const char* logFragment;
        const char* survivingChild; // a node that must still be there, or null
    };
    // The missing file has to come first. All the cases share one file name and nothing deletes
    // the file between them, so further down this case would find the text of the one before it.
    const Case cases[] = {
        {"missing file", nullptr, "missing", nullptr},
        {"broken JSON", R"({ "root": { "name": "R", )", "not valid JSON", nullptr},
        {"not an object", R"([1, 2])", "JSON object", nullptr},
        {"no root", R"({ "animations": [] })", "no 'root'", nullptr},
        {"unknown type", R"({ "root": { "children": [ { "type": "Hologram", "name": "H" }, { "name": "Kept" } ] } })",
         "unknown node type 'Hologram'", "Kept"},
        {"unknown property", R"({ "root": { "children": [ { "name": "A", "sparkle": 3 } ] } })",
         "unknown property 'sparkle'", "A"},
        {"wrong value kind", R"({ "root": { "children": [ { "name": "A", "position": "left" } ] } })",
         "'position' must be an array", "A"},
        {"child not an object", R"({ "root": { "children": [ 7, { "name": "A" } ] } })", "must be a JSON object", "A"},
        {"bad track", R"({ "root": {}, "timeline": [ { "node": "", "property": "wobble", "frames": [] } ] })",
         "unknown timeline property 'wobble'", nullptr},
    };
    for (const Case& testCase : cases) {
        // Each case reuses the same name, so without this a case could be served the data cached
        // for the one before.
        LayoutLoader::clearCache();
        if (testCase.json) content.write("bad/Case.json", testCase.json);
        // A new capture for each case, so the count of one below does not include lines from
        // earlier cases.
        testing_support::LogCapture log;
        Node* root = LayoutLoader::createNode("bad/Case.csb");
        ASSERT_NE(root, nullptr) << testCase.what;
        EXPECT_EQ(root->getLayoutName(), "bad/Case.csb") << testCase.what;
        ASSERT_EQ(log.lines().size(), 1u) << testCase.what;
        // The line names the .json file that was read, where a maintainer has to look, and not the
        // .csb name that was asked for.
        EXPECT_THAT(log.lines()[0], testing::HasSubstr("bad/Case.json")) << testCase.what;
        EXPECT_THAT(log.lines()[0], testing::HasSubstr(testCase.logFragment)) << testCase.what;
        // The child must outlive the fault beside it. For the unknown type, "Kept" stands after
        // the "Hologram" entry, so one bad child must not end the loop over the list.
        if (testCase.survivingChild) {
            EXPECT_NE(root->getChildByName(testCase.survivingChild), nullptr) << testCase.what;
        }
        // Even a missing or broken file gives a timeline object. It is asked for after the line
        // count, so anything it logs does not upset that check.
        EXPECT_NE(LayoutLoader::createTimeline("bad/Case.csb"), nullptr) << testCase.what;
    }
}

TEST_F(LayoutLoaderTest, AnIncludeCycleStopsAtOnceWithALogLine) {
    // A file that includes itself twice would build 2^depth trees if only the depth stopped it.
    content.write("loop/A.json", R"({ "root": { "children": [ { "type": "Include", "file": "loop/B.csb" },
                                                              { "type": "Include", "file": "loop/B.csb" } ] } })");
    content.write("loop/B.json", R"({ "root": { "children": [ { "type": "Include", "file": "loop/A.csb" },
                                                              { "type": "Include", "file": "loop/A.csb" } ] } })");
    testing_support::LogCapture log;
    Node* root = LayoutLoader::createNode("loop/A.csb");
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getChildren().size(), 2u);
    // A refused include still leaves an empty node in its place, which is why B has two children
    // although neither include of A was followed.
    EXPECT_EQ(root->getChildren()[0]->getChildren().size(), 2u) << "B is built once below A";
    EXPECT_TRUE(root->getChildren()[0]->getChildren()[0]->getChildren().empty()) << "A is not built again inside B";
    EXPECT_TRUE(log.contains("a cycle"));
    // A includes B twice, and each B has its two includes of A refused: 2 x 2 = 4 lines.
    EXPECT_EQ(log.lines().size(), 4u) << "one line per refused include";
}

TEST_F(LayoutLoaderTest, TheSameLayoutMayBeIncludedSideBySide) {
    content.write("part/Leaf.json", R"({ "root": { "name": "Leaf" } })");
    content.write("part/Pair.json", R"({ "root": { "children": [ { "type": "Include", "file": "part/Leaf.csb" },
                                                                 { "type": "Include", "file": "part/Leaf.csb" } ] } })");
    testing_support::LogCapture log;
    Node* root = LayoutLoader::createNode("part/Pair.csb");
    ASSERT_EQ(root->getChildren().size(), 2u);
    // The two leaves are siblings and neither contains itself. A cycle check that remembered every
    // file already used, and not just the chain of includes being built, would refuse the second
    // one and log a line.
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(LayoutLoaderTest, PropertiesMapOntoTheNodes) {
    // Pairs hold two different numbers where it matters, such as 2 and 3 for the scale or 10 and
    // 20 for the position, so swapped axes would show.
    content.write("props.json", R"({
        // comments and trailing commas are fine
        "root": { "type": "Layout", "name": "Panel", "size": [300, 200], "anchor": [0.5, 0.5],
                  "position": [10, 20], "scale": [2, 3], "rotation": 45, "visible": false, "opacity": 128,
                  "color": [1, 2, 3], "z": 4, "tag": 9, "backgroundColor": [10, 20, 30], "backgroundOpacity": 40,
                  "clipping": true, "touchEnabled": true, "swallowTouches": false, },
    })");
    auto* panel = dynamic_cast<Layout*>(LayoutLoader::createNode("props.json"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getAnchorPoint(), (Vec2{0.5f, 0.5f}));
    EXPECT_EQ(panel->getPosition(), (Vec2{10, 20}));
    EXPECT_EQ(panel->getScaleX(), 2);
    EXPECT_EQ(panel->getScaleY(), 3);
    EXPECT_EQ(panel->getRotation(), 45);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(panel->getOpacity(), 128);
    EXPECT_EQ(panel->getColor(), (Color3B{1, 2, 3}));
    EXPECT_EQ(panel->getLocalZOrder(), 4);
    EXPECT_EQ(panel->getTag(), 9);
    // Two properties end up in one colour: backgroundColor gives the first three parts and
    // backgroundOpacity the alpha of 40.
    EXPECT_EQ(panel->getFillColor(), (Color4B{10, 20, 30, 40}));
    EXPECT_TRUE(panel->isClippingEnabled());
    EXPECT_TRUE(panel->isTouchEnabled());
    EXPECT_FALSE(panel->isSwallowTouches());
}

TEST_F(LayoutLoaderTest, NumbersBeyondTheirTypeAreClampedBeforeConverting) {
    // A particle file holds its definition at the top level, without a "root"; the ParticleSystem
    // node in the layout below points to it by name.
    content.write("huge/Particle.json", R"({ "maxParticles": 1e300, "emissionRate": 1e300, "gravity": [1e300, -1e300],
                                            "startColor": [1e300, -1e300, 300, 7] })");
    // 3e9 is above INT_MAX (2147483647), -1e12 is below INT_MIN, and 1e300 is beyond even a float.
    // In C++ converting such a double to the smaller type is undefined, so the limit has to be
    // applied while the value is still a double.
    content.write("huge/Layout.json", R"({
        "root": { "name": "Root", "tag": 3e9, "z": -1e12, "scale": 1e300, "opacity": 1e300,
                  "children": [ { "type": "Text", "name": "Label", "text": "a", "outline": { "size": -1e40 } },
                                { "type": "ParticleSystem", "name": "Sparks", "file": "huge/Particle.json" } ] },
        "timeline": [ { "node": "", "property": "opacity", "frames": [ { "frame": 1e12, "value": 1e300 } ] } ],
        "animations": [ { "name": "All", "start": -1e300, "end": 1e300 } ]
    })");
    testing_support::LogCapture log;
    Node* root = LayoutLoader::createNode("huge/Layout.csb");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getTag(), INT_MAX);
    EXPECT_EQ(root->getLocalZOrder(), INT_MIN);
    EXPECT_EQ(root->getScaleX(), FLT_MAX);
    EXPECT_EQ(root->getOpacity(), 255);
    // The lower limit depends on the property: an outline size stops at 0, while the z order above
    // goes all the way to INT_MIN.
    EXPECT_EQ(dynamic_cast<Text*>(root->findNode("Label"))->getOutlineSize(), 0);
    const ParticleDefinition& sparks = dynamic_cast<ParticleSystem*>(root->findNode("Sparks"))->getDefinition();
    // The particle count has a limit of its own, far below INT_MAX, whereas the emission rate is
    // held back only by the range of a float.
    EXPECT_EQ(sparks.maxParticles, 10000);
    EXPECT_EQ(sparks.emissionRate, FLT_MAX);
    EXPECT_EQ(sparks.gravity, (Vec2{FLT_MAX, -FLT_MAX}));
    // Each part is limited by itself: 1e300 and 300 become 255, -1e300 becomes 0, and 7 is in
    // range and stays.
    EXPECT_EQ(sparks.startColor, (Color4B{255, 0, 255, 7}));

    auto timeline = LayoutLoader::loadTimelineData("huge/Layout.csb");
    EXPECT_EQ(timeline->duration, INT_MAX);
    ASSERT_NE(timeline->findAnimation("All"), nullptr);
    // A start frame below zero becomes 0, not INT_MIN, so the animation begins at the first frame.
    EXPECT_EQ(timeline->findAnimation("All")->startFrame, 0);
    EXPECT_EQ(timeline->findAnimation("All")->endFrame, INT_MAX);
}

TEST_F(LayoutLoaderTest, NestingTooDeepIsAParseErrorNotACrash) {
    std::string deepObjects;
    for (int level = 0; level < 300'000; ++level)
        deepObjects += R"({"a":)";
    // Arrays and objects are tried separately, as a parser may handle them on different paths. The
    // second text is 300,000 levels of 5 characters each. Neither is ever closed, so a parser that
    // recursed without a limit could use up the stack before it noticed the missing end.
    for (const std::string& text : {std::string(2'000'000, '['), deepObjects}) {
        LayoutLoader::clearCache();
        content.write("deep/Layout.json", text);
        // The same text goes to the particle loader too, since it also parses a file by name.
        content.write("deep/Particle.json", text);
        testing_support::LogCapture log;
        Node* root = LayoutLoader::createNode("deep/Layout.csb");
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->getChildrenCount(), 0u);
        ASSERT_FALSE(log.lines().empty());
        EXPECT_THAT(log.lines()[0], testing::HasSubstr("nesting deeper than 200 levels"));
        ParticleDefinition definition;
        // The two loaders report failure differently: createNode returns a root without children,
        // loadDefinition returns false.
        EXPECT_FALSE(ParticleSystem::loadDefinition("deep/Particle.json", definition));
        EXPECT_TRUE(log.contains("nesting deeper than 200 levels"));
    }
}

} // namespace
