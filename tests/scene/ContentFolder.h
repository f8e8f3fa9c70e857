#pragma once
// Points the resource search paths at a temporary folder for one test and
// restores them afterwards; cached layout data is dropped both ways.

#include <string>
#include <vector>

#include "engine/layout/LayoutLoader.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/ImageSizeCache.h"
#include "tests/support/TestSupport.h"

namespace scene_tests {

class ContentFolder {
public:
    ContentFolder() : previousRoot_(files().getResourceRoot()), previousPaths_(files().getSearchPaths()) {
        files().setResourceRoot(folder_.path());
        files().setSearchPaths({""});
        forgetCaches();
    }
    ~ContentFolder() {
        files().setResourceRoot(previousRoot_);
        files().setSearchPaths(previousPaths_);
        forgetCaches();
    }
    ContentFolder(const ContentFolder&) = delete;
    ContentFolder& operator=(const ContentFolder&) = delete;

    void write(const std::string& relativePath, const std::string& content) const {
        folder_.write(relativePath, content);
    }
    /// Uses the repository's content/res instead of the temporary folder.
    void useRepositoryContent() const {
        files().setResourceRoot(testing_support::sourcePath("content"));
        files().setSearchPaths({"res"});
        forgetCaches();
    }

private:
    static engine::FileUtils& files() { return engine::FileUtils::getInstance(); }
    static void forgetCaches() {
        engine::LayoutLoader::clearCache();
        engine::ImageSizeCache::getInstance().clear();
    }

    testing_support::TemporaryFolder folder_;
    std::string previousRoot_;
    std::vector<std::string> previousPaths_;
};

} // namespace scene_tests
