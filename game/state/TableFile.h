#pragma once
// The tab-separated text format of the master data and script files.
//
// Lines end at each line feed; a carriage return before it stays at the end
// of the line's last field. A final line feed adds no line; an empty line in
// the middle is a line with no fields. Fields are separated by tabs; empty
// fields between tabs keep their place, and a tab at the very end of a line
// adds no field.

#include <string>
#include <string_view>
#include <vector>

class TableFile {
public:
    using Line = std::vector<std::string>;

    /// The lines of `fileName`, resolved through the resource search paths.
    /// A missing or unreadable file has no lines.
    static std::vector<Line> read(std::string_view fileName);
    /// The lines of `text`.
    static std::vector<Line> parse(std::string_view text);
    /// The pieces of `text` between occurrences of `separator`; a separator
    /// at the very end adds no piece, empty text has none.
    static std::vector<std::string_view> splitPieces(std::string_view text, char separator);

    /// Field `column` of `line`, or empty text when the line is shorter.
    static const std::string& field(const Line& line, std::size_t column);
    /// Field `column` read as a decimal integer (0 when it holds none or is missing).
    static int number(const Line& line, std::size_t column);
    /// `text` with every occurrence of `from` replaced by `to`.
    static std::string replaceAll(std::string text, std::string_view from, std::string_view to);
};
