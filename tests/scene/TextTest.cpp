/*
 * Checks how a string becomes positioned glyphs, from UTF-8 decoding through font lookup to
 * wrapping, alignment and letter-by-letter reveal. Text addresses glyphs by character index
 * through getLetter, which returns null for characters that draw nothing. Sizes and outlines of a
 * font file share one face in the FontLibrary, so a font has to be selected before that face is
 * measured. The reveal tests place their text in a running scene, where actions advance by harness
 * steps and a parent's opacity reaches the letters.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/scene/Actions.h"
#include "engine/ui/FontLibrary.h"
#include "engine/ui/Text.h"
#include "engine/ui/Utf8.h"
#include "tests/support/SceneHarness.h"

using namespace engine;

namespace {

class TextTest : public testing::Test {
protected:
    testing_support::SceneHarness harness;
};

TEST_F(TextTest, EveryDrawnCharacterHasAGlyphAndSpacesAndLineBreaksHaveNone) {
    Text* text = Text::create("ab c\r\nd　え", "ChiaroStd-B", 30);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getStringLength(), 9);
    // Indexes 2, 4, 5 and 7 are the space, \r, \n and the full-width space. They count towards the
    // length of 9 but leave only 5 glyphs, so a character index cannot be used as an index into
    // getGlyphs().
    const bool hasGlyph[] = {true, true, false, true, false, false, true, false, true};
    for (int index = 0; index < 9; ++index) {
        EXPECT_EQ(text->getLetter(index) != nullptr, hasGlyph[index]) << "character " << index;
    }
    EXPECT_EQ(text->getLetter(9), nullptr);
    EXPECT_EQ(text->getLetter(-1), nullptr);
    EXPECT_EQ(text->getGlyphs().size(), 5u);
    EXPECT_EQ(text->getLetter(8)->getCodepoint(), U'え');
    EXPECT_EQ(text->getLetter(8)->getCharacterIndex(), 8);
}

TEST_F(TextTest, SizesAndOutlinesOfAFileShareOneFaceAndEachMeasuresAsItsOwn) {
    FontLibrary& fonts = FontLibrary::getInstance();
    const SizedFont* small = fonts.getFont("ChiaroStd-B", 20);
    const SizedFont* large = fonts.getFont("ChiaroStd-B", 40);
    const SizedFont* outlined = fonts.getFont("ChiaroStd-B", 20, 3);
    ASSERT_TRUE(small && large && outlined) << "the mapped font (fonts-noto-cjk) must be installed";
    EXPECT_NE(small, large);
    EXPECT_NE(small, outlined);
    EXPECT_EQ(fonts.getFont("ChiaroStd-B", 20.2f), small) << "sizes are whole points";
    EXPECT_EQ(small->face, large->face);
    EXPECT_EQ(small->face, outlined->face);

    // select() has to come right before the measurement: the face is shared, so it may still carry
    // the size and outline selected last. A failed render counts as width 0, and SDL_FreeSurface
    // accepts the null surface.
    const auto glyphWidth = [&fonts](const SizedFont* font) {
        SDL_Surface* glyph = TTF_RenderGlyph32_Blended(fonts.select(font), U'さ', SDL_Color{255, 255, 255, 255});
        const int width = glyph ? glyph->w : 0;
        SDL_FreeSurface(glyph);
        return width;
    };
    const int smallHeight = TTF_FontHeight(fonts.select(small));
    const int largeHeight = TTF_FontHeight(fonts.select(large));
    EXPECT_NEAR(largeHeight, 2 * smallHeight, 2);
    const int smallWidth = glyphWidth(small);
    EXPECT_EQ(glyphWidth(outlined), smallWidth + 2 * 3) << "the outline on both sides";
    EXPECT_NEAR(glyphWidth(large), 2 * smallWidth, 2);
    // Going back to size 20 after the others shows that select() restores both size and outline; a
    // leftover outline of 3 would make the glyph 6 pixels wider.
    EXPECT_EQ(TTF_FontHeight(fonts.select(small)), smallHeight) << "selected again after the others";
    EXPECT_EQ(glyphWidth(small), smallWidth);

    // Texts of both sizes built in turn each measure at their own size.
    const float smallText = Text::create("さくら", "ChiaroStd-B", 20)->getContentSize().width;
    const float largeText = Text::create("さくら", "ChiaroStd-B", 40)->getContentSize().width;
    EXPECT_NEAR(largeText, 2 * smallText, 3);
    // The comparison is exact because a size left on the shared face by the size 40 text would
    // show here.
    EXPECT_EQ(Text::create("さくら", "ChiaroStd-B", 20)->getContentSize().width, smallText);
}

TEST_F(TextTest, GlyphMetricsComeFromTheMappedFontThatCoversJapanese) {
    const SizedFont* font = FontLibrary::getInstance().getFont("ChiaroStd-B", 30);
    ASSERT_NE(font, nullptr) << "the mapped font (fonts-noto-cjk) must be installed";
    Text* text = Text::create("さくら", "ChiaroStd-B", 30);
    for (TextGlyph* glyph : text->getGlyphs()) {
        EXPECT_EQ(glyph->getFont(), font);
        EXPECT_GT(glyph->getContentSize().width, 20) << "a full-width letter at 30 points";
    }
    EXPECT_LT(text->getLetter(0)->getPositionX(), text->getLetter(1)->getPositionX());
    EXPECT_NEAR(text->getContentSize().width,
                text->getLetter(2)->getPositionX() + text->getLetter(2)->getContentSize().width, 0.01);
}

TEST_F(TextTest, FontNamesMapToDebiansJapaneseFonts) {
    const std::pair<const char*, const char*> cases[] = {
        {"ChiaroStd-B", "NotoSansCJK-Bold.ttc"},
        {"", "NotoSansCJK-Regular.ttc"},
        {"NoSuchFont", "NotoSansCJK-Regular.ttc"},
    };
    for (const auto& [name, file] : cases)
        EXPECT_THAT(FontLibrary::getInstance().resolveFontFile(name), testing::EndsWith(file)) << name;
}

TEST_F(TextTest, LatinLettersAreProportional) {
    for (const char* font : {"ChiaroStd-B", ""}) {
        // With equal letter counts only the letter widths differ; in a fixed-width font both texts
        // would be equally wide.
        Text* narrow = Text::create("iiii", font, 30);
        Text* wide = Text::create("mmmm", font, 30);
        EXPECT_LT(narrow->getContentSize().width * 2, wide->getContentSize().width) << font;
        // Kana keep a full square, so a reveal keeps an even rhythm.
        EXPECT_FLOAT_EQ(Text::create("あ", font, 30)->getContentSize().width, 30) << font;
    }
}

TEST_F(TextTest, LatinTextWrapsBetweenWords) {
    Text* text = Text::create("five times", "ChiaroStd-B", 30);
    // Character 6 is the 'i' of "times", so this is the width of "five ti" on one line. It must be
    // read before the area is set, because wrapping moves the letters.
    const float fiveTi = text->getLetter(6)->getPositionX() + text->getLetter(6)->getContentSize().width;
    text->setTextAreaSize({fiveTi + 2, 0}); // "five ti" would fit; "times" must not be split
    const float secondLine = text->getLetter(5)->getPositionY();
    EXPECT_LT(secondLine, text->getLetter(0)->getPositionY());
    EXPECT_FLOAT_EQ(text->getLetter(5)->getPositionX(), 0) << "'t' starts the second line";
    for (int index = 5; index < 10; ++index)
        EXPECT_FLOAT_EQ(text->getLetter(index)->getPositionY(), secondLine) << index;
    text->setTextHorizontalAlignment(TextHAlignment::Right);
    const TextGlyph* lastOfFirstLine = text->getLetter(3);
    EXPECT_NEAR(lastOfFirstLine->getPositionX() + lastOfFirstLine->getContentSize().width, fiveTi + 2, 0.01)
        << "the hanging space is not part of the line's width";
}

TEST_F(TextTest, JapaneseWrapsWithoutStartingALineWithClosingPunctuation) {
    Text* text = Text::create("ああああ。いい", "ChiaroStd-B", 30);
    // The width of 125 holds four letters of 30 but not the 。 as a fifth, which needs 150.
    // Breaking right before it would put 。 first on the new line, so the break moves back one
    // letter.
    text->setTextAreaSize({4 * 30 + 5, 0});
    EXPECT_FLOAT_EQ(text->getLetter(3)->getPositionX(), 0) << "the last あ goes down with the 。";
    EXPECT_FLOAT_EQ(text->getLetter(3)->getPositionY(), text->getLetter(4)->getPositionY());
}

TEST_F(TextTest, LinesStackDownwardsByTheLineHeight) {
    Text* text = Text::create("A\nB", "", 24);
    // Two lines of 36 make a height of 72. Positions count from the bottom, so the first line sits
    // at 36 and the last at 0. Character 1 is the line break, which makes B character 2.
    text->setLineHeight(36);
    EXPECT_FLOAT_EQ(text->getContentSize().height, 72);
    EXPECT_FLOAT_EQ(text->getLetter(0)->getPositionY(), 36);
    EXPECT_FLOAT_EQ(text->getLetter(2)->getPositionY(), 0);
}

TEST_F(TextTest, ATextAreaWrapsJapaneseBetweenAnyTwoCharactersAndAligns) {
    Text* text = Text::create("ああああ", "", 30);
    const float letter = text->getLetter(0)->getContentSize().width;
    // Two letters fit in 2.5 widths and the third wraps. Once right-aligned, the second letter
    // starts at 1.5 widths and ends at the area's edge.
    text->setTextAreaSize({letter * 2.5f, 0});
    EXPECT_FLOAT_EQ(text->getLetter(2)->getPositionX(), 0) << "third letter starts the second line";
    EXPECT_LT(text->getLetter(2)->getPositionY(), text->getLetter(1)->getPositionY());
    text->setTextHorizontalAlignment(TextHAlignment::Right);
    EXPECT_FLOAT_EQ(text->getLetter(1)->getPositionX() + letter, letter * 2.5f);
}

TEST_F(TextTest, LettersRevealOneByOneWithActions) {
    harness.runScene(Scene::create());
    Text* text = Text::create("はい、", "", 30);
    harness.getRunningScene()->addChild(text);
    text->setLettersOpacity(0);
    const int length = text->getStringLength();
    for (int index = 0; index < length; ++index) {
        if (TextGlyph* glyph = text->getLetter(index)) {
            // The delays are 0, 0.05 and 0.10 seconds. The first frame completes only letter 0's
            // delay; a further 0.05 seconds brings in letter 1 but stays short of letter 2.
            glyph->runAction(Sequence::create(
                {Delay::create(index * 0.05f), CallFunction::create([glyph] { glyph->setOpacity(255); })}));
        }
    }
    harness.stepFrames(1);
    EXPECT_EQ(text->getLetter(0)->getOpacity(), 255);
    EXPECT_EQ(text->getLetter(1)->getOpacity(), 0);
    harness.stepSeconds(0.05f);
    EXPECT_EQ(text->getLetter(1)->getOpacity(), 255);
    EXPECT_EQ(text->getLetter(2)->getOpacity(), 0);
}

TEST_F(TextTest, ARevealShowsEachLetterWhateverTheLabelsOwnOpacity) {
    harness.runScene(Scene::create());
    Node* window = Node::create(); // the text window, a plain node
    harness.getRunningScene()->addChild(window);
    Text* text = Text::create("はい", "", 30);
    window->addChild(text);

    struct Case {
        std::uint8_t labelOpacity;
        bool throughLettersOpacity;
    };
    // Three cases start the reveal with beginLetterReveal() at label opacities 0, 90 and 255. The
    // last starts it through setLettersOpacity(0), which must have the same effect even with the
    // label at 0.
    for (const Case& reveal : {Case{0, false}, Case{90, false}, Case{255, false}, Case{0, true}}) {
        const std::uint8_t labelOpacity = reveal.labelOpacity;
        text->setString("はい");
        text->setOpacity(labelOpacity);
        // The previous round left the window at 128, which would dim the letter below the expected
        // 255.
        window->setOpacity(255);
        if (reveal.throughLettersOpacity) {
            text->setLettersOpacity(0);
        } else {
            text->beginLetterReveal();
        }
        EXPECT_TRUE(text->isRevealingLetters());
        EXPECT_EQ(text->getLetter(0)->getDisplayedOpacity(), 0) << "hidden until revealed";
        text->getLetter(0)->setOpacity(255);
        EXPECT_EQ(text->getLetter(0)->getDisplayedOpacity(), 255) << "label at " << int(labelOpacity);
        EXPECT_EQ(text->getLetter(1)->getDisplayedOpacity(), 0);
        // During a reveal the label's opacity is left out but the window's still counts: a letter
        // at 255 under a window at 128 displays 128.
        window->setOpacity(128);
        EXPECT_EQ(text->getLetter(0)->getDisplayedOpacity(), 128) << "the window's fade still applies";
        text->revealAllLetters();
        EXPECT_EQ(text->getLetter(1)->getDisplayedOpacity(), 128);
    }

    text->setString("つぎ"); // a rebuild ends the reveal: the label's opacity applies again
    EXPECT_FALSE(text->isRevealingLetters());
    window->setOpacity(255);
    text->setOpacity(0);
    EXPECT_EQ(text->getLetter(0)->getDisplayedOpacity(), 0);
    text->setOpacity(128);
    EXPECT_EQ(text->getLetter(0)->getDisplayedOpacity(), 128) << "a fading label fades its letters";
}

TEST_F(TextTest, Utf8HelpersCountCharactersAndSurviveBrokenBytes) {
    EXPECT_EQ(utf8::length("さくらab"), 5);
    // Counts are in characters, not bytes: a kana takes three bytes, so the input is 11 bytes but
    // 5 characters, and the result is 6 bytes.
    EXPECT_EQ(utf8::truncate("さくらab", 2), "さく");
    EXPECT_EQ(utf8::removeLast("さくら"), "さく");
    // E3 81 begins a three-byte sequence whose last byte is absent, so 'a' and the two stray bytes
    // make 3 characters.
    EXPECT_EQ(utf8::decode("a\xE3\x81").size(), 3u) << "a truncated sequence decodes byte by byte";
    EXPECT_EQ(Text::create("\xFF\xFE", "", 20)->getStringLength(), 2);
}

} // namespace
