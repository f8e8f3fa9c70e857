/*
 * Turns tab-separated text into rows of strings and reads single fields from them. A file goes
 * through the parser, which applies one splitter twice, first at line feeds and then at tabs, and
 * copies each piece so that the rows outlive the text. The field readers accept rows that are too
 * short, so callers need no length check.
 */
#include "game/state/TableFile.h"

#include "engine/platform/FileUtils.h"
#include "game/state/Util.h"

std::vector<TableFile::Line> TableFile::read(std::string_view fileName) {
    return parse(engine::FileUtils::getInstance().getStringFromFile(fileName));
}

std::vector<TableFile::Line> TableFile::parse(std::string_view text) {
    std::vector<Line> lines;
    for (std::string_view lineText : splitPieces(text, '\n')) {
        Line& line = lines.emplace_back();
        for (std::string_view fieldText : splitPieces(lineText, '\t'))
            line.emplace_back(fieldText);
    }
    return lines;
}

std::vector<std::string_view> TableFile::splitPieces(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    // "a", tab, tab, "b" gives "a", "" and "b". For "a" and a tab, start equals the size after the
    // first piece, so no empty piece follows.
    while (start < text.size()) {
        const std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            break;
        }
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

const std::string& TableFile::field(const Line& line, std::size_t column) {
    // Static, so the returned reference stays valid after the call.
    static const std::string empty;
    return column < line.size() ? line[column] : empty;
}

int TableFile::number(const Line& line, std::size_t column) { return Util::stringParse<int>(field(line, column)); }

std::string TableFile::replaceAll(std::string text, std::string_view from, std::string_view to) {
    // Searching on after each replacement gives the same result as searching
    // again from the start, because no replacement the scripts use contains
    // the text it replaces.
    if (from.empty()) return text;
    for (std::size_t position = text.find(from); position != std::string::npos;
         position = text.find(from, position + to.size())) {
        text.replace(position, from.size(), to);
    }
    return text;
}
