/*
 * Checks how manifest text becomes an AssetManifest or is refused, how two dotted versions are
 * ordered, how the manifest's URLs move to another package base, and what the Md5 helper returns.
 * The parsing tests hand text and an error string to AssetManifest::parse: accepted text is read
 * back through the getters, while refused text must give a false result and a filled error. Most
 * cases sit in tables walked by a loop, with SCOPED_TRACE naming the failing row. The tests share
 * no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include "engine/platform/network/AssetManifest.h"
#include "engine/platform/network/Md5.h"

namespace {

using engine::AssetManifest;

TEST(AssetManifestTest, ComparesVersionsAsDottedNumbers) {
    // `order` is the expected sign: 1 when left is newer, -1 when right is, 0 when they are equal.
    struct Case {
        const char* left;
        const char* right;
        int order;
    };
    // Parts compare as numbers, so 1.10 beats 1.9 although plain text order says otherwise.
    // Missing parts count as zero (1.0 equals 1) and leading zeros do not matter (01.2 equals
    // 1.2). The last pair has 21 digits and differs in the final one: too long for a 64-bit
    // integer, and a double would round the difference away.
    const std::vector<Case> cases = {
        {"1.10", "1.9", 1},
        {"1.9", "1.10", -1},
        {"1.0", "1", 0},
        {"1.0.0", "1.0", 0},
        {"2", "1.99.99", 1},
        {"1.0.1", "1.0", 1},
        {"01.2", "1.2", 0},
        {"1.2.3", "1.2.3", 0},
        {"10.0", "9.9999", 1},
        {"0.0.1", "0", 1},
        {"123456789012345678901", "123456789012345678900", 1},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(std::string(testCase.left) + " vs " + testCase.right);
        const int order = AssetManifest::compareVersions(testCase.left, testCase.right);
        // Reduces the result to its sign, so compareVersions may return numbers of other sizes: 7
        // gives 1 - 0 = 1, and -3 gives 0 - 1 = -1.
        EXPECT_EQ((order > 0) - (order < 0), testCase.order);
    }
}

TEST(AssetManifestTest, ReadsTheDocumentedFormat) {
    std::string error;
    const auto manifest = AssetManifest::parse(R"({
        "version": "1.2.0",
        "packageUrl": "https://cdn.example/package/",
        "remoteManifestUrl": "https://cdn.example/package/package.manifest",
        "remoteVersionUrl": "https://cdn.example/package/version.manifest",
        "assets": {
            "data/flow.csv": {"md5": "9810547fbec8430dd90f09ecc5e7b7b9", "size": 117},
            "stills.zip": {"md5": "dc9193828d14c96358c8bced404a4af9", "size": 266, "compressed": true}
        }
    })",
                                               error);
    // Stops the test here on a refusal, because the lines below dereference the result.
    ASSERT_TRUE(manifest) << error;
    EXPECT_EQ(manifest->getVersion(), "1.2.0");
    EXPECT_EQ(manifest->getRemoteVersionUrl(), "https://cdn.example/package/version.manifest");
    ASSERT_EQ(manifest->getAssets().size(), 2u);
    EXPECT_EQ(manifest->getAssets().at("data/flow.csv").size, 117u);
    // This entry has no "compressed" key, so false is the default being tested.
    EXPECT_FALSE(manifest->getAssets().at("data/flow.csv").compressed);
    EXPECT_TRUE(manifest->getAssets().at("stills.zip").compressed);
}

TEST(AssetManifestTest, RefusesManifestsThatAreNotWellFormed) {
    // A well-formed digest for the asset rows, so that their refusal comes from the fault named in
    // the row and not from the md5.
    const std::string md5 = R"("md5": "9810547fbec8430dd90f09ecc5e7b7b9")";
    // Version parts must stay below 2147483648 here, although compareVersions itself orders far
    // longer ones. One path may not be both a file and a folder: "a" clashes with "a/b/c" even
    // with "a.txt" present, which sorts between them because '.' comes before '/', so comparing
    // sorted neighbours alone would miss it. In the last row the raw string holds a JSON escape,
    // which makes the path a, one backslash, b.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "empty"},
        {"[]", "not an object"},
        {R"({"version": "1.0"} trailing)", "trailing text"},
        {R"({"assets": {}})", "no version"},
        {R"({"version": 1})", "numeric version"},
        {R"({"version": "1.a"})", "letters in the version"},
        {R"({"version": "1..2"})", "empty version part"},
        {R"({"version": "2147483648.0"})", "version part out of range"},
        {R"({"version": "1.99999999999999999999"})", "version part far out of range"},
        {R"({"version": "1", "size": 1e999})", "number beyond a double"},
        {R"({"version": "1", "assets": {"a": {)" + md5 + R"(, "size": -1e999}}})", "size beyond a double"},
        {R"({"version": "1", "assets": {"a": {)" + md5 + R"(, "size": 1}, "a/b": {)" + md5 + R"(, "size": 1}}})",
         "asset that is another's folder"},
        {R"({"version": "1", "assets": {"a": {)" + md5 + R"(, "size": 1}, "a.txt": {)" + md5 +
             R"(, "size": 1}, "a/b/c": {)" + md5 + R"(, "size": 1}}})",
         "asset that is a deeper folder"},
        {R"({"version": "1", "packageUrl": 5})", "URL not a string"},
        {R"({"version": "1", "assets": []})", "assets not an object"},
        {R"({"version": "1", "assets": {"a": {"size": 1}}})", "no md5"},
        {R"({"version": "1", "assets": {"a": {"md5": "XYZ", "size": 1}}})", "malformed md5"},
        {R"({"version": "1", "assets": {"a": {)" + md5 + R"(, "size": -1}}})", "negative size"},
        {R"({"version": "1", "assets": {"a": {)" + md5 + R"(, "size": 1.5}}})", "fractional size"},
        {R"({"version": "1", "assets": {"a": {)" + md5 + R"(, "size": 1, "compressed": "yes"}}})",
         "compressed not a boolean"},
        {R"({"version": "1", "assets": {"../x": {)" + md5 + R"(, "size": 1}}})", "climbing path"},
        {R"({"version": "1", "assets": {"/etc/x": {)" + md5 + R"(, "size": 1}}})", "absolute path"},
        {R"({"version": "1", "assets": {"a//b": {)" + md5 + R"(, "size": 1}}})", "empty segment"},
        {R"({"version": "1", "assets": {"a\\b": {)" + md5 + R"(, "size": 1}}})", "backslash"},
    };
    for (const auto& [text, name] : cases) {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_FALSE(AssetManifest::parse(text, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(AssetManifestTest, AReplyNestedTooDeepIsRefusedNotACrash) {
    // Starts with a valid version, so the depth is what stands out. 400,000 levels of five
    // characters make about 2 MB of objects that are never closed; a parser that recursed once per
    // level without a limit would run out of stack.
    std::string deepObjects = R"({"version": "1", "extra": )";
    for (int level = 0; level < 400'000; ++level)
        deepObjects += R"({"a":)";
    // The second text nests arrays instead, one level per byte, so both kinds of container need
    // the depth limit.
    for (const std::string& text : {deepObjects, std::string(2'000'000, '[')}) {
        std::string error;
        EXPECT_FALSE(AssetManifest::parse(text, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(AssetManifestTest, RedirectsEveryUrlToAnotherPackageBase) {
    std::string error;
    // Has no "assets" key, which parse accepts. The manifest is not const because redirectTo
    // changes it in place.
    auto manifest = AssetManifest::parse(R"({"version": "1", "packageUrl": "http://127.0.0.1:8765/package/",
        "remoteManifestUrl": "http://127.0.0.1:8765/package/package.manifest",
        "remoteVersionUrl": "http://127.0.0.1:8765/package/version.manifest"})",
                                         error);
    ASSERT_TRUE(manifest);
    // The part of each URL after the old base is kept: "package.manifest" moves from the local
    // address to directly behind the new base.
    manifest->redirectTo("https://cdn.example/v2/");
    EXPECT_EQ(manifest->getPackageUrl(), "https://cdn.example/v2/");
    EXPECT_EQ(manifest->getRemoteManifestUrl(), "https://cdn.example/v2/package.manifest");
    EXPECT_EQ(manifest->getRemoteVersionUrl(), "https://cdn.example/v2/version.manifest");
}

TEST(AssetManifestTest, Md5MatchesKnownDigests) {
    EXPECT_EQ(engine::Md5::ofBytes(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(engine::Md5::ofBytes("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");
    // A file that cannot be read gives an empty string, which differs from the digest of empty
    // content above, so callers can tell the two apart.
    EXPECT_EQ(engine::Md5::ofFile("/nonexistent/file"), "");
}

} // namespace
