/*
 * Appends each drawing request to one vector in call order, leaving out fills and pictures that
 * would be invisible, so a change to something with zero alpha does not make two frames' lists
 * differ.
 */
#include "engine/render/DrawList.h"

namespace engine {
namespace {

// Floats are compared exactly, without a tolerance: the smallest movement counts as a change, and
// a NaN makes a command unequal even to itself.
bool sameTransform(const AffineTransform& x, const AffineTransform& y) {
    return x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d && x.tx == y.tx && x.ty == y.ty;
}

} // namespace

bool DrawCommand::operator==(const DrawCommand& other) const {
    return kind == other.kind && blend == other.blend && color == other.color && radius == other.radius &&
           texture == other.texture && sameTransform(world, other.world) && local == other.local &&
           region == other.region;
}

void DrawList::fill(const AffineTransform& world, const Rect& local, Color4B color) {
    if (color.a == 0) return;
    commands_.push_back({DrawCommand::Kind::Fill, PictureBlend::AsLoaded, color, 0, nullptr, world, local, {}});
}

void DrawList::roundedFill(const AffineTransform& world, const Rect& local, float radius, Color4B color) {
    if (color.a == 0) return;
    commands_.push_back(
        {DrawCommand::Kind::RoundedFill, PictureBlend::AsLoaded, color, radius, nullptr, world, local, {}});
}

void DrawList::picture(SDL_Texture* texture, const AffineTransform& world, const Rect& local,
                       const TextureRegion& region, Color4B modulate, PictureBlend blend) {
    // A texture that was not found leaves no command at all, so its later arrival adds one and
    // makes the lists differ.
    if (!texture || modulate.a == 0) return;
    commands_.push_back({DrawCommand::Kind::Picture, blend, modulate, 0, texture, world, local, region});
}

// Recorded even for an empty rectangle, because a dropped push would leave its popClip removing an
// outer clip.
void DrawList::pushClip(const AffineTransform& world, const Rect& local) {
    commands_.push_back({DrawCommand::Kind::PushClip, PictureBlend::AsLoaded, {}, 0, nullptr, world, local, {}});
}

void DrawList::popClip() {
    commands_.push_back({DrawCommand::Kind::PopClip, PictureBlend::AsLoaded, {}, 0, nullptr, {}, {}, {}});
}

} // namespace engine
