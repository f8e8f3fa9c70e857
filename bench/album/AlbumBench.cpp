// The album's hot paths on the game's content, with 13 personalities (all
// completed) and 14 chapters (all seen):
// - building an AlbumScene with warm caches (layouts, picture sizes, fonts),
//   and switching it to the chapter list;
// - a frame of the personality grid scrolling (a wheel glide that is started
//   again whenever it comes to rest): update time and heap allocations (every
//   allocation of the process, C libraries included).

#include <benchmark/benchmark.h>

#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/scene/Director.h"
#include "game/album/AlbumScene.h"
#include "game/app/ScreenFlow.h"
#include "game/flow/GameFlow.h"
#include "game/state/DataManager.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr std::int32_t kNow = 1'700'000'000;
constexpr int kPersonalities = 13;
constexpr int kChapters = 14;

std::string charactersTable() {
    std::string table = "Id\tName\tSdName\tCharaName\tThumbnail\tText1\tText2\tText3\tSpecialVoice\tSpecialScene\t"
                        "NormalVoice\tStill\tIconName\n";
    for (int id = 1; id <= kPersonalities; ++id) {
        const std::string n = (id < 10 ? "0" : "") + std::to_string(id);
        table += std::to_string(id) + "\tHaru " + n + "\tsd\tchara" + n + "\tchara_thm_" + n +
                 ".png\tType\tLikes\tWords\tsp_voice_" + n + "\tevent_" + n + ".csv\tv@w\t" + std::to_string(id) +
                 "\tchara" + n + "\n";
    }
    return table;
}

std::string storiesTable() {
    std::string table = "Id\tNo\tTitle\tFileName\n";
    for (int id = 1; id <= kChapters; ++id)
        table += std::to_string(id) + "\t第" + std::to_string(id) + "話\t前半@後半\tdata/story/story_" +
                 std::to_string(id) + ".csv\n";
    return table;
}

class AlbumWorld {
public:
    AlbumWorld() {
        content_.write("data/characters.csv", charactersTable());
        content_.write("data/stories.csv", storiesTable());
        engine::FileUtils& files = engine::FileUtils::getInstance();
        files.setResourceRoot(testing_support::sourcePath("content"));
        files.setSearchPaths({content_.path(), "res"});
        files.setWritablePath(store_.path());
        engine::Clock::setFixedTime(kNow);
        engine::Director::getInstance().reset();
        DataManager& data = DataManager::getInstance();
        data.doneChara.clear();
        for (const Character& character : data.characters)
            data.doneChara.push_back(character.getId());
        data.doneStory.clear();
        for (const StoryList& chapter : data.storyLists)
            data.doneStory.push_back(chapter.getFileName());
    }
    ~AlbumWorld() {
        engine::Director::getInstance().reset();
        engine::AutoreleasePool::getInstance().drain();
        engine::KeyValueStore::getInstance().close();
    }
    AlbumScene* enter() {
        engine::Scene* scene = AlbumScene::createScene();
        album_ = static_cast<AlbumScene*>(scene->getChildren().front());
        engine::Director::getInstance().runWithScene(scene);
        for (int frame = 0; frame < 60; ++frame)
            engine::Director::getInstance().step(kFrame);
        return album_;
    }

private:
    // The game's own flow takes the screen's calls into the ads and other screens, as in play.
    GameFlow flow_;
    ScopedScreenFlow useFlow_{flow_};
    testing_support::TemporaryFolder content_;
    testing_support::TemporaryFolder store_;
    AlbumScene* album_ = nullptr;
};

void BM_BuildAlbumWarm(benchmark::State& state) {
    AlbumWorld world;
    world.enter();
    for (auto _ : state) {
        engine::RefPtr<AlbumScene> album(AlbumScene::create());
        benchmark::DoNotOptimize(album.get());
    }
}
BENCHMARK(BM_BuildAlbumWarm)->Unit(benchmark::kMillisecond);

// Switching to the chapter list: the scroll view emptied and 14 chapters and the banner laid out.
void BM_BuildChapterListWarm(benchmark::State& state) {
    AlbumWorld world;
    AlbumScene* album = world.enter();
    for (auto _ : state) {
        album->getScrollView()->getInnerContainer()->removeAllChildren();
        album->createStoryLayer();
    }
}
BENCHMARK(BM_BuildChapterListWarm)->Unit(benchmark::kMillisecond);

void BM_ScrollingGridFrame(benchmark::State& state) {
    AlbumWorld world;
    AlbumScene* album = world.enter();
    engine::ScrollView* scroll = album->getScrollView();
    float notches = -4;
    scroll->scrollByWheel({0, notches});
    long frames = 0;
    long restarts = 0;
    long frameAllocations = 0;
    long notchAllocations = 0;
    long restingAllocations = 0;
    for (auto _ : state) {
        if (!scroll->isMoving()) {
            // A new wheel notch: the player's input, counted apart from the frames it starts.
            const long before = allocation_counter::count();
            notches = -notches;
            scroll->scrollByWheel({0, notches});
            notchAllocations += allocation_counter::count() - before;
            ++restarts;
        }
        const long before = allocation_counter::count();
        engine::Director::getInstance().step(kFrame);
        const long allocated = allocation_counter::count() - before;
        frameAllocations += allocated;
        if (!scroll->isMoving()) restingAllocations += allocated;
        ++frames;
    }
    if (allocation_counter::isCounting()) {
        state.counters["allocs_per_frame"] = static_cast<double>(frameAllocations) / static_cast<double>(frames);
        // Frames that glide on, apart from the one where the glide comes to rest.
        state.counters["allocs_per_moving_frame"] =
            static_cast<double>(frameAllocations - restingAllocations) / static_cast<double>(frames - restarts);
        state.counters["allocs_per_notch"] = static_cast<double>(notchAllocations) / static_cast<double>(restarts);
    }
    state.counters["frames_per_glide"] = static_cast<double>(frames) / static_cast<double>(restarts);
}
BENCHMARK(BM_ScrollingGridFrame)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
