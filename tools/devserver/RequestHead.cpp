/*
 * Splits the text of a request head into fields without touching a socket. The request line is cut
 * at its first two spaces, then the header lines are stored under lower-case names, and the body
 * length is read last because it is looked up among those stored headers.
 */
#include "tools/devserver/RequestHead.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

namespace devserver {
namespace {

std::string trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return std::string(text);
}

// Empty text is not a number. The unsigned char parameter matters because std::isdigit is
// undefined for negative values.
bool isDecimal(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

} // namespace

bool parseRequestHead(std::string_view head, std::size_t maxBodyBytes, ServerRequest& request,
                      std::size_t& bodyLength) {
    std::size_t lineEnd = head.find("\r\n");
    const std::string_view requestLine = head.substr(0, lineEnd);
    const std::size_t firstSpace = requestLine.find(' ');
    if (firstSpace == std::string_view::npos) return false;
    const std::size_t secondSpace = requestLine.find(' ', firstSpace + 1);
    if (secondSpace == std::string_view::npos) return false;
    // Clears what an earlier request left in the object, so its headers cannot leak into this one.
    request = {};
    request.method = std::string(requestLine.substr(0, firstSpace));
    const std::string_view target = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    const std::size_t question = target.find('?');
    request.path = std::string(target.substr(0, question));
    if (question != std::string_view::npos) request.query = std::string(target.substr(question + 1));
    // Each turn starts just past the last line break found; the final line has none, which sets
    // lineEnd to npos and ends the loop.
    while (lineEnd != std::string_view::npos && lineEnd < head.size()) {
        const std::size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        const std::string_view line =
            head.substr(start, lineEnd == std::string_view::npos ? head.npos : lineEnd - start);
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        request.headers[toLowerAscii(trim(line.substr(0, colon)))] = trim(line.substr(colon + 1));
    }
    bodyLength = 0;
    const std::string lengthText = request.getHeader("content-length");
    if (lengthText.empty()) return true;
    // A decimal number only: strtoull would take a sign or leading spaces, and wrap on overflow.
    if (!isDecimal(lengthText) || lengthText.size() > 19) return false;
    // Nineteen digits stay below 10^19, under the 64-bit limit of about 1.8 * 10^19, so the parsed
    // value is exact when compared with maxBodyBytes.
    const unsigned long long parsed = std::strtoull(lengthText.c_str(), nullptr, 10);
    if (parsed > maxBodyBytes) return false;
    bodyLength = static_cast<std::size_t>(parsed);
    return true;
}

std::string toLowerAscii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

} // namespace devserver
