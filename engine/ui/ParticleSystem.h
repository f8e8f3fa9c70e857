#pragma once
// A particle emitter node. It loads a definition file, emits and moves its
// particles every frame while running, and a renderer draws getParticles()
// (positions in the emitter's local space, or the world for free particles).
//
// Definition files are JSON of our own, named like layouts: the name the
// code passes ("images/particle/par_smoke.plist") is looked up with its
// extension replaced by ".json" (and as given when it already ends in
// ".json"). A missing or broken file logs one line and gives an emitter with
// the default definition that emits nothing. Fields (all optional):
//   "texture": "images/particle/dot.png", "maxParticles": 100,
//   "duration": -1 (seconds of emission; -1 = endless), "emissionRate": 20 (per second),
//   "life": 1, "lifeVariance": 0 (seconds), "angle": 90, "angleVariance": 0 (degrees, 0 = +x, counter-clockwise),
//   "speed": 100, "speedVariance": 0 (points/s), "gravity": [0, 0] (points/s^2),
//   "sourceVariance": [0, 0] (points), "startSize": 16, "startSizeVariance": 0, "endSize": 16,
//   "startColor": [255, 255, 255, 255], "endColor": [255, 255, 255, 0],
//   "additive": false, "positionType": "relative" | "free"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/scene/Node.h"

namespace engine {

struct ParticleDefinition {
    std::string textureFile;
    int maxParticles = 0;
    float duration = -1;
    float emissionRate = 0;
    float life = 1;
    float lifeVariance = 0;
    float angle = 90;
    float angleVariance = 0;
    float speed = 0;
    float speedVariance = 0;
    Vec2 gravity;
    Vec2 sourceVariance;
    float startSize = 16;
    float startSizeVariance = 0;
    float endSize = 16;
    Color4B startColor{255, 255, 255, 255};
    Color4B endColor{255, 255, 255, 0};
    bool additive = false;
    bool freePositions = false;
};

struct Particle {
    Vec2 position;
    Vec2 velocity;
    float age = 0;
    float life = 1;
    float startSize = 16;
    /// Current values, interpolated over the particle's life.
    float size = 16;
    Color4B color;
};

class ParticleSystem : public Node {
public:
    /// Loads `file` and starts emitting. Autoreleased; never null.
    static ParticleSystem* create(const std::string& file);
    static ParticleSystem* createWithDefinition(const ParticleDefinition& definition);
    std::string_view getTypeName() const override { return "ParticleSystem"; }
    void draw(DrawContext& context, const AffineTransform& world, Color4B modulate) const override;

    /// Parses a definition file; false (and the defaults) when it is missing or broken.
    static bool loadDefinition(const std::string& file, ParticleDefinition& definition);

    const ParticleDefinition& getDefinition() const { return definition_; }
    const std::string& getFile() const { return file_; }
    const std::vector<Particle>& getParticles() const { return particles_; }

    /// Starts (again) emitting from the beginning of the duration.
    void resetSystem();
    /// Stops emitting; live particles finish their life.
    void stopSystem();
    bool isActive() const { return active_; }
    /// Remove the node from its parent once it has stopped and no particle is left.
    void setAutoRemoveOnFinish(bool remove) { autoRemove_ = remove; }

    void onEnter() override;
    void update(float deltaSeconds) override;

protected:
    ParticleSystem() = default;

private:
    void emit();
    float vary(float value, float variance);

    ParticleDefinition definition_;
    std::string file_;
    std::vector<Particle> particles_;
    std::minstd_rand random_{12345};
    float emitCounter_ = 0;
    float elapsed_ = 0;
    bool active_ = true;
    bool autoRemove_ = false;
};

} // namespace engine
