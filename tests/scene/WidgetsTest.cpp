/*
 * Checks the smaller UI parts: buttons, loading bars, layout fills, edit boxes, particles, picture
 * sizes and render textures. Each test creates its own node, drives it through setters, touches or
 * harness frames, and reads the resulting state. Tests that need pictures choose their content
 * first, either the repository's files or bytes they write themselves. Edit box tests also record
 * delegate calls, because the order of those calls is part of what they check.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/MainThreadQueue.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TouchDispatcher.h"
#include "engine/ui/Button.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/ImageSizeCache.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/ui/Sprite.h"
#include "tests/scene/ContentFolder.h"
#include "tests/support/SceneHarness.h"

using namespace engine;
using testing::ElementsAre;

namespace {

class WidgetsTest : public testing::Test {
protected:
    void SetUp() override { harness.runScene(Scene::create()); }
    Scene* scene() { return harness.getRunningScene(); }

    testing_support::SceneHarness harness;
    scene_tests::ContentFolder content;
};

TEST_F(WidgetsTest, ButtonShowsTheTextureOfItsState) {
    // This comes before the button is created, since its content size is read from the picture
    // files.
    content.useRepositoryContent();
    Button* button = Button::create("layout/sample/button_normal.png", "layout/sample/button_pressed.png",
                                    "layout/sample/button_disabled.png");
    EXPECT_EQ(button->getContentSize(), (Size{200, 80}));
    button->setPosition(375, 667);
    scene()->addChild(button);
    EXPECT_EQ(button->getCurrentTextureFile(), "layout/sample/button_normal.png");
    TouchDispatcher::getInstance().touchBegan({375, 667});
    EXPECT_EQ(button->getCurrentTextureFile(), "layout/sample/button_pressed.png");
    // The touch is still held when the finger leaves, but the pressed picture shows only while the
    // finger is over the button.
    TouchDispatcher::getInstance().touchMoved({0, 0});
    EXPECT_EQ(button->getCurrentTextureFile(), "layout/sample/button_normal.png") << "finger slid off";
    TouchDispatcher::getInstance().touchEnded({0, 0});
    button->setBright(false);
    EXPECT_EQ(button->getCurrentTextureFile(), "layout/sample/button_disabled.png");
    button->setTitleText("OK");
    // The title sits at the centre of the button: half of 200 x 80.
    EXPECT_EQ(button->getTitleRenderer()->getPosition(), (Vec2{100, 40}));
}

TEST_F(WidgetsTest, LoadingBarKeepsItsPercentInRange) {
    LoadingBar* bar = LoadingBar::create();
    // Pairs of the value given and the value kept. NaN compares false with everything, so simple
    // range comparisons can let it through; it has to end up as 0.
    const float cases[][2] = {{50, 50}, {-3, 0}, {140, 100}, {NAN, 0}};
    for (const auto& [given, kept] : cases) {
        bar->setPercent(given);
        EXPECT_EQ(bar->getPercent(), kept) << given;
    }
}

TEST_F(WidgetsTest, LayoutBackgroundIsDrawnAsItsFill) {
    Layout* panel = Layout::create();
    EXPECT_FALSE(panel->hasFill());
    // Colour and opacity are set before the fill is switched on and still count: the opacity
    // becomes the alpha, 100, of the fill colour.
    panel->setBackGroundColor({10, 20, 30});
    panel->setBackGroundColorOpacity(100);
    panel->setBackGroundColorType(Layout::BackgroundColorType::Solid);
    EXPECT_EQ(panel->getFillColor(), (Color4B{10, 20, 30, 100}));
    // The type alone decides whether there is a fill; the colour set earlier does not bring one
    // back.
    panel->setBackGroundColorType(Layout::BackgroundColorType::None);
    EXPECT_FALSE(panel->hasFill());
}

// All callbacks go into one list, so a test can check their order across kinds as well as the text
// passed along.
class RecordingDelegate : public EditBoxDelegate {
public:
    void editBoxEditingDidBegin(EditBox*) override { calls.push_back("begin"); }
    void editBoxEditingDidEnd(EditBox*) override { calls.push_back("end"); }
    void editBoxTextChanged(EditBox*, const std::string& text) override { calls.push_back("changed:" + text); }
    void editBoxReturn(EditBox*) override { calls.push_back("return"); }
    std::vector<std::string> calls;
};

TEST_F(WidgetsTest, EditBoxTakesTypedTextUpToItsLimitInCharacters) {
    EditBox* box = EditBox::create({360, 60});
    box->setPosition(375, 667);
    box->setMaxLength(10);
    box->setPlaceHolder("なまえ");
    // The box is given only a pointer to this local, so the delegate has to live for as long as
    // the box may call it.
    RecordingDelegate delegate;
    box->setDelegate(&delegate);
    scene()->addChild(box);
    EXPECT_EQ(box->getLabel()->getString(), "なまえ");

    harness.tapAt({375, 667});
    ASSERT_TRUE(box->isEditing());
    EXPECT_EQ(EditBox::getFocused(), box);
    EditBox::getFocused()->insertText("さくら");
    // The line break is dropped, and 3 + 8 characters exceed the limit of 10, so the last one, く,
    // is cut. The limit counts characters; the kept text is 30 bytes long.
    EditBox::getFocused()->insertText("\nあいうえおかきく");
    EXPECT_EQ(box->getText(), "さくらあいうえおかき");
    // Removes one whole character, き, and not just the last of its three bytes.
    EditBox::getFocused()->deleteBackward();
    EditBox::getFocused()->confirm();
    EXPECT_EQ(box->getText(), "さくらあいうえおか");
    EXPECT_EQ(box->getLabel()->getString(), "さくらあいうえおか");
    // A deletion reports a change like typing does. Confirming reports no change, only the end of
    // editing followed by the return.
    EXPECT_THAT(delegate.calls, ElementsAre("begin", "changed:さくら", "changed:さくらあいうえおかき",
                                            "changed:さくらあいうえおか", "end", "return"));
    EXPECT_EQ(EditBox::getFocused(), nullptr);
    box->insertText("x");
    EXPECT_EQ(box->getText(), "さくらあいうえおか") << "typing needs focus";
}

TEST_F(WidgetsTest, EditBoxShowsTheTextBeingComposedUnderlinedUntilItIsCommitted) {
    EditBox* box = EditBox::create({360, 60});
    box->setMaxLength(4);
    box->setPlaceHolder("なまえ");
    RecordingDelegate delegate;
    box->setDelegate(&delegate);
    scene()->addChild(box);
    box->setComposition("か");
    EXPECT_EQ(box->getComposition(), "") << "no composition without editing";

    box->beginEditing();
    box->insertText("ab");
    // The limit of 4 does not hold back composed text: the label shows five characters while the
    // box's own text is still "ab".
    box->setComposition("さくら");
    EXPECT_EQ(box->getText(), "ab") << "composed text is not the box's text yet";
    EXPECT_EQ(box->getLabel()->getString(), "abさくら");
    const Node* underline = box->getCompositionUnderline();
    ASSERT_TRUE(underline->isVisible());
    // Letters 0 and 1 are the typed "ab", so the composition spans indexes 2 to 4, and the
    // underline must run from the left edge of さ to the right edge of ら.
    const TextGlyph* sa = box->getLabel()->getLetter(2);
    const TextGlyph* ra = box->getLabel()->getLetter(4);
    EXPECT_FLOAT_EQ(underline->getPositionX(), sa->getPositionX()) << "under the composed letters only";
    EXPECT_FLOAT_EQ(underline->getPositionX() + underline->getContentSize().width,
                    ra->getPositionX() + ra->getContentSize().width);
    EXPECT_EQ(underline->getFillColor(), box->getFontColor());

    box->deleteBackward();
    box->confirm();
    EXPECT_TRUE(box->isEditing()) << "Return and Backspace belong to the input method while composing";
    EXPECT_EQ(box->getText(), "ab");

    box->insertText("桜です"); // committed: replaces the composition, cut to the limit
    // "ab" and three more characters would make five, so the limit of 4 drops す.
    EXPECT_EQ(box->getText(), "ab桜で");
    EXPECT_EQ(box->getComposition(), "");
    EXPECT_EQ(box->getLabel()->getString(), "ab桜で");
    EXPECT_FALSE(underline->isVisible());

    box->setComposition("X");
    box->setComposition(""); // cancelled in the input method
    EXPECT_EQ(box->getLabel()->getString(), "ab桜で");
    box->setComposition("Y");
    box->endEditing(); // a tap elsewhere drops it
    EXPECT_EQ(box->getLabel()->getString(), "ab桜で");
    EXPECT_FALSE(underline->isVisible());
    // Composing, cancelling and dropping a composition report nothing; only committed text does.
    // Ending without a confirm gives "end" but no "return".
    EXPECT_THAT(delegate.calls, ElementsAre("begin", "changed:ab", "changed:ab桜で", "end"));
}

TEST_F(WidgetsTest, ParticleSystemEmitsWhileActiveAndCanRemoveItselfWhenDone) {
    ParticleDefinition definition;
    definition.maxParticles = 50;
    definition.emissionRate = 60;
    definition.life = 0.5f;
    definition.duration = 1.0f;
    definition.speed = 100;
    ParticleSystem* particles = ParticleSystem::createWithDefinition(definition);
    particles->setAutoRemoveOnFinish(true);
    scene()->addChild(particles);
    harness.stepSeconds(0.25f);
    // 60 per second for 0.25 s makes about 15, and none has yet reached its life of 0.5 s. The
    // tolerance allows for emission falling on frame boundaries.
    EXPECT_NEAR(static_cast<double>(particles->getParticles().size()), 15, 2);
    for (const Particle& particle : particles->getParticles())
        EXPECT_GT(particle.position.y, 0);
    // At 1.25 s the duration of 1.0 s is over, so emission has stopped while late particles may
    // still be alive.
    harness.stepSeconds(1.0f);
    EXPECT_FALSE(particles->isActive());
    // The last particles are born by about 1.0 s and gone by about 1.5 s; at 1.85 s the system has
    // removed itself. The pointer is not used from here on.
    harness.stepSeconds(0.6f);
    EXPECT_EQ(scene()->getChildrenCount(), 0u);
}

TEST_F(WidgetsTest, AMissingParticleFileLogsAndEmitsNothing) {
    testing_support::LogCapture log;
    ParticleSystem* particles = ParticleSystem::create("images/particle/none.plist");
    // A missing file still gives a node, so callers can add it to a scene and simply see nothing.
    ASSERT_NE(particles, nullptr);
    scene()->addChild(particles);
    harness.stepSeconds(1.0f);
    EXPECT_TRUE(particles->getParticles().empty());
    // The .plist name is looked up as a .json file, and the log names the file that was searched
    // for.
    EXPECT_TRUE(log.contains("images/particle/none.json"));
}

TEST_F(WidgetsTest, SpritesTakeThePixelSizeOfTheirPicture) {
    content.useRepositoryContent();
    EXPECT_EQ(Sprite::create("layout/sample/star.png")->getContentSize(), (Size{64, 64}));
    // An unreadable picture has no size at all, which keeps it distinct from a picture of size
    // zero.
    EXPECT_FALSE(ImageSizeCache::getInstance().getSize("layout/sample/missing.png").has_value());
}

TEST_F(WidgetsTest, JpegSizesComeFromTheFrameHeader) {
    // SOI, an APP0 segment of 16 bytes, then a baseline frame header: 8 bits, height 300, width 200.
    const unsigned char jpeg[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J',  'F',  'I',  'F',
                                  0,    1,    1,    0,    0,    1,    0,    1,    0,    0,
                                  0xFF, 0xC0, 0x00, 0x11, 0x08, 0x01, 0x2C, 0x00, 0xC8, 0x03};
    // The length is passed explicitly because the data holds zero bytes; a plain C string would
    // end at the first, at offset 4.
    content.write("photo.jpg", std::string(reinterpret_cast<const char*>(jpeg), sizeof jpeg));
    content.write("broken.png", "\x89PNG but nothing more");
    // Size takes the width first, the reverse of the order in the file.
    EXPECT_EQ(ImageSizeCache::getInstance().getSize("photo.jpg"), (Size{200, 300}));
    EXPECT_FALSE(ImageSizeCache::getInstance().getSize("broken.png").has_value());
}

TEST_F(WidgetsTest, RenderTextureWithoutARendererFailsCleanlyAndReportsAnEmptyPath) {
    RenderTexture* capture = RenderTexture::create(750, 1334);
    // Four bytes per pixel, allocated at creation, so the image has its full size even though
    // nothing can be drawn.
    EXPECT_EQ(capture->getImage().pixels.size(), 750u * 1334u * 4u);
    testing_support::LogCapture log;
    EXPECT_FALSE(capture->render(*scene()));
    // The marker tells a callback that has not run from one that ran with an empty path.
    std::string reported = "unset";
    // The failure shows at once in the return value, but the callback is still delivered later. It
    // writes to a local by reference, so the frame must be stepped before this test ends.
    EXPECT_FALSE(capture->saveToFile("share.png", [&](const std::string& path) { reported = path; }));
    EXPECT_EQ(reported, "unset") << "the answer arrives on a later frame";
    harness.stepFrames(1);
    EXPECT_EQ(reported, "");
    EXPECT_TRUE(log.contains("no renderer installed"));
}

} // namespace
