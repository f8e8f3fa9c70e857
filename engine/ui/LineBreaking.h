#pragma once
// Where a text's lines end: at line breaks ("\n", "\r\n", a lone "\r"), and,
// given a width, where the next character would overflow it:
//
// - Latin text breaks between words: after a run of spaces or after a
//   hyphen, never inside a word ("times" stays whole). The spaces at the end
//   of a wrapped line hang past the width (they do not count and are not
//   carried to the next line).
// - Japanese (and other CJK) text may break between any two characters, and
//   between a CJK character and a Latin one, except that no line starts with
//   closing punctuation, small kana, the long-vowel mark or iteration marks
//   (。、」）』】！？ー ぁぃぅぇぉっゃゅょ ゝ 々 …) and no line ends with opening
//   brackets (「（『【 …): the break moves back before the pair.
// - A word (or a run of unbreakable characters) longer than the line breaks
//   between characters after all, still keeping those rules; where no place
//   keeps them, the punctuation that may not start a line hangs past the width.
// - A wrapped Japanese paragraph never ends in a line of one character (with
//   only the punctuation that hangs on it, 「る」 or 「た。」): the line above
//   gives it one more character, where the rules allow.
// - A line always keeps at least one character, however narrow the width.

#include <cstddef>
#include <span>
#include <vector>

namespace engine::line_breaking {

/// One line: the characters [begin, end) of the text, and the width of what
/// is drawn (hanging spaces left out). Line-break characters belong to no line.
struct LineSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
    float width = 0;
};

/// `advances[i]` is the width of `text[i]`; `wrapWidth` 0 or less breaks only at line breaks.
std::vector<LineSpan> breakLines(std::span<const char32_t> text, std::span<const float> advances, float wrapWidth);

/// Whether a line may begin with `codepoint` (Japanese line-start rule).
bool mayStartLine(char32_t codepoint);
/// Whether a line may end with `codepoint` (Japanese line-end rule).
bool mayEndLine(char32_t codepoint);

} // namespace engine::line_breaking
