/*
 * Checks when reference-counted objects die, with a class that counts its own deletions. An
 * autoreleased object lasts until the pool drains unless a RefPtr holds it, and then until the
 * last such pointer lets go.
 */
#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Ref.h"

namespace {

class Tracked : public engine::Ref {
public:
    explicit Tracked(int& deletions) : deletions_(deletions) {}
    ~Tracked() override { ++deletions_; }
    static Tracked* create(int& deletions) {
        auto* object = new Tracked(deletions);
        object->autorelease();
        return object;
    }

private:
    int& deletions_;
};

} // namespace

TEST(RefTest, AutoreleasedObjectLivesUntilThePoolDrains) {
    int deletions = 0;
    Tracked* object = Tracked::create(deletions);
    EXPECT_TRUE(engine::AutoreleasePool::getInstance().contains(object));
    engine::AutoreleasePool::getInstance().drain();
    EXPECT_EQ(deletions, 1);
}

TEST(RefTest, RetainedObjectSurvivesTheDrainAndDiesWithItsLastPointer) {
    int deletions = 0;
    engine::RefPtr<Tracked> kept(Tracked::create(deletions));
    engine::AutoreleasePool::getInstance().drain();
    EXPECT_EQ(deletions, 0);
    // The drain gave up the pool's share, so the one reference left is that of kept.
    EXPECT_EQ(kept->getReferenceCount(), 1u);

    engine::RefPtr<Tracked> copy = kept;
    kept.reset();
    EXPECT_EQ(deletions, 0);
    copy = nullptr;
    EXPECT_EQ(deletions, 1);
}
