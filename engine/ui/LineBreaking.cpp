#include "engine/ui/LineBreaking.h"

#include <string_view>

namespace engine::line_breaking {
namespace {

// Closing punctuation, small kana, prolonged sound and iteration marks, and their Latin cousins.
constexpr std::u32string_view kNoLineStart =
    U"、。，．,.・：；:;？！?!‼⁇⁈⁉)）]］}｝〕〉》」』】〙〗〟’”｠»"
    U"ーｰ〜～…‥ゝゞ々〻ヽヾ"
    U"ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶㇰㇱㇲㇳㇴㇵㇶㇷㇸㇹㇺㇻㇼㇽㇾㇿｧｨｩｪｫｯｬｭｮ"
    U"%％‰℃°";

// Opening brackets and quotes.
constexpr std::u32string_view kNoLineEnd = U"(（[［{｛〔〈《「『【〘〖〝‘“｟«";

bool isLineBreak(char32_t codepoint) { return codepoint == '\n' || codepoint == '\r'; }

/// Spaces where Latin text may break (a no-break space and the ideographic space are letters here).
bool isBreakingSpace(char32_t codepoint) { return codepoint == ' ' || codepoint == '\t'; }

/// Scripts written without spaces, where a line may break between any two characters.
bool isCjk(char32_t codepoint) {
    return (codepoint >= 0x2E80 && codepoint <= 0x9FFF) || (codepoint >= 0xAC00 && codepoint <= 0xD7AF) ||
           (codepoint >= 0xF900 && codepoint <= 0xFAFF) || (codepoint >= 0xFE30 && codepoint <= 0xFE4F) ||
           (codepoint >= 0xFF00 && codepoint <= 0xFFEF) || (codepoint >= 0x20000 && codepoint <= 0x3FFFF);
}

bool keepsRules(char32_t before, char32_t after) { return mayEndLine(before) && mayStartLine(after); }

/// Whether a line may end between `before` and `after` without breaking a word.
bool isBreakOpportunity(char32_t before, char32_t after) {
    if (isBreakingSpace(after)) return false; // break after the run of spaces instead
    if (isBreakingSpace(before)) return true;
    if (!keepsRules(before, after)) return false;
    return isCjk(before) || isCjk(after) || before == '-';
}

class Breaker {
public:
    Breaker(std::span<const char32_t> text, std::span<const float> advances, float wrapWidth)
        : text_(text), advances_(advances), wrapWidth_(wrapWidth) {}

    std::vector<LineSpan> run() {
        std::size_t lineStart = 0;
        std::size_t index = 0;
        float width = 0;
        while (index < text_.size()) {
            const char32_t codepoint = text_[index];
            if (isLineBreak(codepoint)) {
                addLine(lineStart, index);
                keepLastLineCompany(lineStart);
                const bool crlf = codepoint == '\r' && index + 1 < text_.size() && text_[index + 1] == '\n';
                index += crlf ? 2 : 1;
                lineStart = index;
                width = 0;
                continue;
            }
            // Spaces never overflow: they hang at the end of the line.
            const bool overflows = wrapWidth_ > 0 && index > lineStart && !isBreakingSpace(codepoint) &&
                                   width + advances_[index] > wrapWidth_;
            if (overflows) {
                const std::size_t breakAt = findBreak(lineStart, index);
                addLine(lineStart, breakAt);
                if (breakAt == text_.size()) return std::move(lines_); // hanging punctuation ended the text
                wrapped_ = true;
                index = breakAt;
                while (index < text_.size() && isBreakingSpace(text_[index]))
                    ++index;
                lineStart = index;
                width = 0;
                continue;
            }
            width += advances_[index];
            ++index;
        }
        addLine(lineStart, text_.size());
        keepLastLineCompany(lineStart);
        return std::move(lines_);
    }

private:
    /// Where the line [lineStart, overflow) gives way: the last break opportunity, else
    /// (one long word) the last place between characters that keeps the rules, else the
    /// punctuation that may not start a line hangs past the width.
    std::size_t findBreak(std::size_t lineStart, std::size_t overflow) const {
        for (std::size_t at = overflow; at > lineStart; --at) {
            if (isBreakOpportunity(text_[at - 1], text_[at])) return at;
        }
        for (std::size_t at = overflow; at > lineStart + 1; --at) {
            if (keepsRules(text_[at - 1], text_[at])) return at;
        }
        std::size_t at = overflow;
        while (at < text_.size() && !isLineBreak(text_[at]) && !mayStartLine(text_[at]))
            ++at;
        return at;
    }

    /// A wrapped Japanese paragraph whose last line (starting at `lastStart`) would hold a single
    /// character, besides the punctuation that hangs on it, takes one more from the line above,
    /// where the rules allow and the line still fits: no lone 「る」 or 「た。」 under a full line.
    void keepLastLineCompany(std::size_t lastStart) {
        const bool wrapped = wrapped_;
        wrapped_ = false;
        if (!wrapped || lines_.size() < 2) return;
        LineSpan& above = lines_[lines_.size() - 2];
        const LineSpan& last = lines_.back();
        std::size_t letters = 0;
        for (std::size_t index = last.begin; index < last.end; ++index)
            if (mayStartLine(text_[index])) ++letters;
        if (letters != 1 || !isCjk(text_[last.begin]) || above.end != lastStart) return;
        for (std::size_t at = above.end - 1; at > above.begin + 1; --at) {
            if (!isBreakOpportunity(text_[at - 1], text_[at])) continue;
            float width = 0;
            for (std::size_t index = at; index < last.end; ++index)
                width += advances_[index];
            if (width > wrapWidth_) return;
            const std::size_t begin = above.begin;
            const std::size_t end = last.end;
            lines_.resize(lines_.size() - 2);
            addLine(begin, at);
            addLine(at, end);
            return;
        }
    }

    void addLine(std::size_t begin, std::size_t end) {
        std::size_t drawnEnd = end;
        while (drawnEnd > begin && isBreakingSpace(text_[drawnEnd - 1]))
            --drawnEnd;
        float width = 0;
        for (std::size_t index = begin; index < drawnEnd; ++index)
            width += advances_[index];
        lines_.push_back({begin, end, width});
    }

    std::span<const char32_t> text_;
    std::span<const float> advances_;
    float wrapWidth_;
    /// Whether the line being laid out began at a wrap (not at the text's start or a line break).
    bool wrapped_ = false;
    std::vector<LineSpan> lines_;
};

} // namespace

bool mayStartLine(char32_t codepoint) { return kNoLineStart.find(codepoint) == std::u32string_view::npos; }

bool mayEndLine(char32_t codepoint) { return kNoLineEnd.find(codepoint) == std::u32string_view::npos; }

std::vector<LineSpan> breakLines(std::span<const char32_t> text, std::span<const float> advances, float wrapWidth) {
    return Breaker(text, advances.first(text.size()), wrapWidth).run();
}

} // namespace engine::line_breaking
