/*
 * Replaces placeholders in a text, fill by fill, resuming each search behind the value just
 * inserted.
 */
#include "desktop/host/FilledText.h"

namespace desktop {

std::string filledText(std::string text, std::initializer_list<TextFill> fills) {
    for (const TextFill& fill : fills) {
        // An empty placeholder matches everywhere, so the loop would never end.
        if (fill.placeholder.empty()) continue;
        for (std::size_t at = text.find(fill.placeholder); at != std::string::npos;
             at = text.find(fill.placeholder, at + fill.value.size()))
            text.replace(at, fill.placeholder.size(), fill.value);
    }
    return text;
}

} // namespace desktop
