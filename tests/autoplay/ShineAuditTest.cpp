// The text-fit check sees the shine of the button pictures: a text laid on a
// picture (its parent's or a sibling's) must keep its ink off the picture's
// shine bands, wherever the node puts and stretches the picture. The bands
// come from the pipeline's file; a file that is not one is refused whole.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "desktop/LayoutAudit.h"
#include "desktop/ShineBands.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "tests/support/SceneHarness.h"

namespace {

using desktop::layout_audit::Finding;
using desktop::layout_audit::ShineBands;

/// The popups' pill (260 x 92) and its shine, 10 to 33 pixels below its top.
constexpr engine::Size kPillSize{260, 92};
// The same string keys the bands, loads the button's picture and is looked for in the findings, so
// the three must agree.
constexpr const char* kPill = "images/pill.png";
// No bands are added for this picture, so a caption at the pill's shine height must pass.
constexpr const char* kPlain = "images/plain.png";

// One button with one caption, and whether the audit must report that caption.
struct ShineCase {
    // Also becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    const char* picture;
    engine::Size buttonSize;
    /// The caption's centre, up from the button's bottom edge.
    float captionY;
    const char* caption;
    /// A text area (zero: the caption's own size).
    engine::Size area;
    /// Laid beside the button (its sibling) rather than on it (its child).
    bool sibling;
    // True when exactly one shine finding is expected, false when none is.
    bool crosses;
};

// On the 92 high pill the shine lies 59 to 82 above the bottom edge, so a caption centred at 66 is
// in it and one at 40 stays below. Squashed to 46, the band shrinks to 29.5 to 41 and a centre of
// 30 meets it. The two lines fit their 90 high area, but the upper one rises from the centre at 50
// into the band.
const ShineCase kCases[] = {
    {"CaptionBelowTheShine", kPill, kPillSize, 40, "OK", {}, false, false},
    {"CaptionThroughTheShine", kPill, kPillSize, 66, "OK", {}, false, true},
    {"CaptionOnAPictureWithoutShine", kPlain, kPillSize, 66, "OK", {}, false, false},
    {"ShineFollowsAButtonSquashedToHalfHeight", kPill, {260, 46}, 30, "OK", {}, false, true},
    {"CaptionLaidOnASiblingPicture", kPill, kPillSize, 66, "OK", {}, true, true},
    {"TwoLinesThatFitTheirAreaButReachTheShine", kPill, kPillSize, 50, "Yes, and\nmore", {240, 90}, false, true},
};

// Makes a failure show the case's name instead of the raw bytes of the struct.
void PrintTo(const ShineCase& shown, std::ostream* out) { *out << shown.name; }

class ShineAuditTest : public testing::TestWithParam<ShineCase> {
protected:
    testing_support::SceneHarness harness_;
};

TEST_P(ShineAuditTest, TextOnAButtonKeepsItsInkOffTheShine) {
    const ShineCase& shown = GetParam();
    ShineBands shines;
    // Left, top, right and bottom as fractions of the picture, measured from its top, so the band
    // scales with whatever size the button has.
    shines.add(kPill, {30.0f / 260, 10.0f / 92, 229.0f / 260, 33.0f / 92});

    engine::Scene* scene = engine::Scene::create();
    engine::Node* popup = engine::Node::create();
    popup->setName("Popup");
    popup->setPosition(200, 500);
    scene->addChild(popup);
    engine::Button* button = engine::Button::create();
    button->setName("Btn");
    // Lets the size set below hold in place of the picture's own, which the squashed case depends
    // on.
    button->ignoreContentAdaptWithSize(false);
    button->loadTextureNormal(shown.picture);
    // With its bottom left corner on the popup's origin, the button shares the popup's
    // coordinates, so one label position serves both the child and the sibling cases.
    button->setAnchorPoint({0, 0});
    button->setContentSize(shown.buttonSize);
    popup->addChild(button);
    engine::Text* label = engine::Text::create(shown.caption, "ChiaroStd-B", 28);
    label->setName("Label");
    label->setAnchorPoint({0.5f, 0.5f});
    label->setTextHorizontalAlignment(engine::TextHAlignment::Center);
    label->setTextVerticalAlignment(engine::TextVAlignment::Center);
    // A zero width leaves the label at its text's own size.
    if (shown.area.width > 0) label->setTextAreaSize(shown.area);
    label->setPosition(shown.buttonSize.width / 2, shown.captionY);
    (shown.sibling ? popup : static_cast<engine::Node*>(button))->addChild(label);
    harness_.runScene(scene);

    // Other findings of the audit are passed over, so a caption that also overflows its area
    // cannot upset a shine case.
    std::vector<std::string> crossings;
    for (const Finding& finding : desktop::layout_audit::textOverflows(scene, shines)) {
        if (finding.problem.find("crosses the shine of " + std::string(kPill)) != std::string::npos)
            crossings.push_back(finding.nodePath);
    }
    const std::string path = shown.sibling ? "Popup/Label" : "Popup/Btn/Label";
    // Comparing whole lists also catches a crossing reported twice or for another node.
    EXPECT_EQ(crossings, shown.crosses ? std::vector<std::string>{path} : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Shines, ShineAuditTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ShineCase>& info) { return info.param.name; });

// A band file's text and whether it must be accepted.
struct BandFile {
    const char* name;
    const char* text;
    bool read;
};

// Each refused text breaks one rule. The last one opens with a valid picture, to show that it is
// dropped along with the bad one.
const BandFile kFiles[] = {
    {"TwoPicturesOneWithTwoBands",
     R"({"a.png": [[0.1, 0.1, 0.9, 0.3]], "b.png": [[0, 0, 1, 0.2], [0.2, 0.5, 0.4, 0.6]]})", true},
    {"NotJson", "{\"a.png\": [[0.1", false},
    {"NotAnObject", "[[0.1, 0.1, 0.9, 0.3]]", false},
    {"BandsNotAList", R"({"a.png": 3})", false},
    {"ThreeEdges", R"({"a.png": [[0.1, 0.1, 0.9]]})", false},
    {"EdgeNotANumber", R"({"a.png": [[0.1, "top", 0.9, 0.3]]})", false},
    {"LeftPastRight", R"({"a.png": [[0.9, 0.1, 0.1, 0.3]]})", false},
    {"GoodPictureBeforeABadOne", R"({"a.png": [[0.1, 0.1, 0.9, 0.3]], "b.png": [[1, 1, 0, 0]]})", false},
};

void PrintTo(const BandFile& file, std::ostream* out) { *out << file.name; }

class ShineBandFileTest : public testing::TestWithParam<BandFile> {};

TEST_P(ShineBandFileTest, ReadsTheBandsOrRefusesTheWholeFileSayingWhy) {
    ShineBands shines;
    std::string problem;
    EXPECT_EQ(shines.parse(GetParam().text, problem), GetParam().read) << problem;
    if (GetParam().read) {
        // Stops here on a wrong count, because the next line indexes the second band. These values
        // are those of the one accepted file; another accepted case would need its own.
        ASSERT_EQ(shines.of("b.png").size(), 2u);
        // 0.5 is the second number of b.png's second band, which fixes both the edge order and the
        // order of the bands.
        EXPECT_FLOAT_EQ(shines.of("b.png")[1].top, 0.5f);
        EXPECT_EQ(shines.of("a.png").size(), 1u);
        EXPECT_TRUE(shines.of("c.png").empty());
    } else {
        // A refusal must come with a reason.
        EXPECT_FALSE(problem.empty());
        EXPECT_TRUE(shines.of("a.png").empty()) << "nothing of a refused file is kept";
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ShineBandFileTest, testing::ValuesIn(kFiles),
                         [](const testing::TestParamInfo<BandFile>& info) { return info.param.name; });

} // namespace
