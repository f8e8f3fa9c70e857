/*
 * Reads particle definitions from JSON and simulates and draws the particles. loadDefinition()
 * fills a definition with checked values, create() hands it to a new node, and onEnter() schedules
 * update(). Each update first emits what is due, then ages and moves the live particles, and last
 * may remove the node. draw() only reads particles_, whose positions are in world space or in the
 * node's own space depending on freePositions.
 */
#include "engine/ui/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <rapidjson/document.h>

#include "engine/base/Log.h"
#include "engine/base/SaturatingCast.h"
#include "engine/json/JsonText.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/DrawContext.h"
#include "engine/ui/ContentName.h"

namespace engine {

namespace {

constexpr unsigned kParseFlags = rapidjson::kParseCommentsFlag | rapidjson::kParseTrailingCommasFlag;
// Keeps a broken file from asking for millions of particles.
constexpr int kMaxParticlesLimit = 10000;

// A missing key and a value of another type, such as the string "5", both give the fallback, so
// one bad field does not reject the file.
float number(const rapidjson::Value& object, const char* key, float fallback) {
    auto found = object.FindMember(key);
    return found != object.MemberEnd() && found->value.IsNumber() ? saturatingFloat(found->value.GetDouble())
                                                                  : fallback;
}

// Reads the number as a double, so 1e2 is accepted as well as 100.
int integer(const rapidjson::Value& object, const char* key, int fallback) {
    auto found = object.FindMember(key);
    return found != object.MemberEnd() && found->value.IsNumber() ? saturatingInt(found->value.GetDouble()) : fallback;
}

// All or nothing: unless the value is an array of exactly two numbers, the whole fallback is used,
// never one element of each.
Vec2 pair(const rapidjson::Value& object, const char* key, Vec2 fallback) {
    auto found = object.FindMember(key);
    if (found == object.MemberEnd() || !found->value.IsArray() || found->value.Size() != 2) return fallback;
    const auto& array = found->value;
    if (!array[0].IsNumber() || !array[1].IsNumber()) return fallback;
    return Vec2{saturatingFloat(array[0].GetDouble()), saturatingFloat(array[1].GetDouble())};
}

Color4B colour(const rapidjson::Value& object, const char* key, Color4B fallback) {
    auto found = object.FindMember(key);
    if (found == object.MemberEnd() || !found->value.IsArray() || found->value.Size() != 4) return fallback;
    std::uint8_t channels[4];
    for (rapidjson::SizeType index = 0; index < 4; ++index) {
        if (!found->value[index].IsNumber()) return fallback;
        // Clamped before the cast, because converting an out-of-range double to a byte is
        // undefined. 300 becomes 255, -5 becomes 0 and 127.9 becomes 127.
        channels[index] = static_cast<std::uint8_t>(std::clamp(found->value[index].GetDouble(), 0.0, 255.0));
    }
    return Color4B{channels[0], channels[1], channels[2], channels[3]};
}

// The subtraction is done in int, so fading down works: from 255 to 0 at progress 0.25 gives 255 -
// 63.75 = 191.25, rounded to 191. Progress must lie within 0 to 1, or the result may not fit a
// byte.
std::uint8_t mix(std::uint8_t from, std::uint8_t to, float progress) {
    return static_cast<std::uint8_t>(std::lround(from + (to - from) * progress));
}

} // namespace

bool ParticleSystem::loadDefinition(const std::string& file, ParticleDefinition& definition) {
    // Reset first, so that a failed load leaves the plain defaults whatever the caller passed in.
    // Their maxParticles of 0 is what keeps such an emitter empty.
    definition = ParticleDefinition{};
    const std::string jsonFile = jsonFileForContentName(file);
    const std::string text = FileUtils::getInstance().getStringFromFile(jsonFile);
    if (text.empty()) {
        logError("ParticleSystem: " + jsonFile + " is missing or empty; emitter stays empty");
        return false;
    }
    rapidjson::Document document;
    std::string error;
    if (!parseJsonDocument<kParseFlags>(text, document, error) || !document.IsObject()) {
        // The text parsed but holds, for example, an array; the parser then has no error of its
        // own to report.
        if (error.empty()) error = "the top level is not an object";
        logError("ParticleSystem: " + jsonFile + " is not a JSON object (" + error + "); emitter stays empty");
        return false;
    }
    if (auto texture = document.FindMember("texture"); texture != document.MemberEnd() && texture->value.IsString()) {
        definition.textureFile = texture->value.GetString();
    }
    // The fallbacks from here on are those of a valid file and differ from the struct's: a file
    // without maxParticles gets 100, while a failed load keeps 0.
    definition.maxParticles = std::clamp(integer(document, "maxParticles", 100), 0, kMaxParticlesLimit);
    definition.duration = number(document, "duration", -1);
    definition.emissionRate = std::max(0.0f, number(document, "emissionRate", 20));
    definition.life = std::max(0.0f, number(document, "life", 1));
    definition.lifeVariance = number(document, "lifeVariance", 0);
    definition.angle = number(document, "angle", 90);
    definition.angleVariance = number(document, "angleVariance", 0);
    definition.speed = number(document, "speed", 100);
    definition.speedVariance = number(document, "speedVariance", 0);
    definition.gravity = pair(document, "gravity", Vec2{});
    definition.sourceVariance = pair(document, "sourceVariance", Vec2{});
    definition.startSize = number(document, "startSize", 16);
    definition.startSizeVariance = number(document, "startSizeVariance", 0);
    // Must follow startSize, which is its fallback: a file that gives only a startSize of 32 has
    // particles that end at 32, not at the struct's 16.
    definition.endSize = number(document, "endSize", definition.startSize);
    definition.startColor = colour(document, "startColor", definition.startColor);
    definition.endColor = colour(document, "endColor", definition.endColor);
    if (auto additive = document.FindMember("additive"); additive != document.MemberEnd() && additive->value.IsBool()) {
        definition.additive = additive->value.GetBool();
    }
    if (auto type = document.FindMember("positionType"); type != document.MemberEnd() && type->value.IsString()) {
        // Any other string than "free" means relative.
        definition.freePositions = std::string_view(type->value.GetString()) == "free";
    }
    return true;
}

ParticleSystem* ParticleSystem::create(const std::string& file) {
    ParticleDefinition definition;
    // The result is ignored on purpose of the contract: after a failure the definition holds the
    // defaults, and the caller still gets a node.
    loadDefinition(file, definition);
    ParticleSystem* system = createWithDefinition(definition);
    if (system) system->file_ = file;
    return system;
}

ParticleSystem* ParticleSystem::createWithDefinition(const ParticleDefinition& definition) {
    auto* system = new ParticleSystem();
    system->definition_ = definition;
    // A negative count would turn into a huge size_t, hence the max. update() never exceeds
    // maxParticles, so emit() does not have to grow the vector later.
    system->particles_.reserve(static_cast<std::size_t>(std::max(0, definition.maxParticles)));
    return autoreleaseAfterInit(system);
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

// Live particles vanish at once, unlike with stopSystem(). The random generator is not reseeded,
// so a second run does not repeat the first.
void ParticleSystem::resetSystem() {
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
    particles_.clear();
}

void ParticleSystem::stopSystem() { active_ = false; }

// Spreads evenly to both sides: a value of 100 with a variance of 20 gives 80 to 120. Without
// variance no random number is drawn.
float ParticleSystem::vary(float value, float variance) {
    if (variance == 0) return value;
    std::uniform_real_distribution<float> spread(-1.0f, 1.0f);
    return value + variance * spread(random_);
}

void ParticleSystem::emit() {
    Particle particle;
    // A free particle takes the emitter's world position at birth and stays behind when the
    // emitter moves on. A relative one starts around the local origin.
    const Vec2 origin = definition_.freePositions ? convertToWorldSpace(Vec2{}) : Vec2{};
    particle.position =
        Vec2{vary(origin.x, definition_.sourceVariance.x), vary(origin.y, definition_.sourceVariance.y)};
    const float radians = vary(definition_.angle, definition_.angleVariance) * std::numbers::pi_v<float> / 180.0f;
    const float speed = vary(definition_.speed, definition_.speedVariance);
    particle.velocity = Vec2{std::cos(radians) * speed, std::sin(radians) * speed};
    // update() divides by life, so it must stay above zero even when the variance is larger than
    // the life itself.
    particle.life = std::max(0.001f, vary(definition_.life, definition_.lifeVariance));
    particle.startSize = std::max(0.0f, vary(definition_.startSize, definition_.startSizeVariance));
    particle.size = particle.startSize;
    particle.color = definition_.startColor;
    particles_.push_back(particle);
}

void ParticleSystem::update(float deltaSeconds) {
    if (active_) {
        elapsed_ += deltaSeconds;
        // Carries fractions of a particle over between frames: 20 per second at 1/60 s adds about
        // 0.33, so one is emitted roughly every third frame. The cap limits what piles up while
        // the emitter is full, so freed places are not followed by an endless burst.
        emitCounter_ = std::min(emitCounter_ + definition_.emissionRate * deltaSeconds,
                                static_cast<float>(definition_.maxParticles));
        while (emitCounter_ >= 1 && static_cast<int>(particles_.size()) < definition_.maxParticles) {
            emit();
            emitCounter_ -= 1;
        }
        // Checked after emitting, so even a duration of 0 emits during one update. A negative
        // duration never ends.
        if (definition_.duration >= 0 && elapsed_ >= definition_.duration) active_ = false;
    }
    for (std::size_t index = 0; index < particles_.size();) {
        Particle& particle = particles_[index];
        particle.age += deltaSeconds;
        if (particle.age >= particle.life) {
            // The last particle fills the gap, which avoids shifting the rest but changes their
            // order. The index stays put, because the particle moved here has not been updated
            // yet.
            particle = particles_.back();
            particles_.pop_back();
            continue;
        }
        particle.velocity = particle.velocity + definition_.gravity * deltaSeconds;
        particle.position = particle.position + particle.velocity * deltaSeconds;
        // Below 1, since particles that reached their life were removed above; this keeps mix()
        // within its range.
        const float progress = particle.age / particle.life;
        // Only the start size varies between particles; they all head for the same endSize.
        particle.size = particle.startSize + (definition_.endSize - particle.startSize) * progress;
        const Color4B& from = definition_.startColor;
        const Color4B& to = definition_.endColor;
        particle.color = Color4B{mix(from.r, to.r, progress), mix(from.g, to.g, progress), mix(from.b, to.b, progress),
                                 mix(from.a, to.a, progress)};
        ++index;
    }
    // Last: removing the node may free it.
    if (autoRemove_ && !active_ && particles_.empty()) removeFromParent(true);
}

void ParticleSystem::draw(DrawContext& context, const AffineTransform& world, Color4B modulate) const {
    Node::draw(context, world, modulate);
    // Free particles live in world space; relative ones move with the emitter.
    const AffineTransform& space = definition_.freePositions ? AffineTransform::identity() : world;
    // Particles always blend (additively when asked), also with a picture that is opaque elsewhere.
    const PictureBlend blend = definition_.additive ? PictureBlend::Add : PictureBlend::Blend;
    for (const Particle& particle : particles_) {
        const float half = particle.size / 2;
        const Rect local{{particle.position.x - half, particle.position.y - half}, {particle.size, particle.size}};
        const Color4B color = multiplyColors(particle.color, modulate);
        // A picture that cannot be drawn is replaced by a soft dot in the same square, centred on
        // the particle.
        if (!context.drawPicture(definition_.textureFile, space, local, TextureRegion{}, color, blend)) {
            context.drawSoftDot(space, local, color, blend);
        }
    }
}

} // namespace engine
