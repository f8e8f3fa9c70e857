#include "engine/ui/FontLibrary.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/FontConfig.h"
#include "engine/ui/Utf8.h"

namespace engine {

FontLibrary& FontLibrary::getInstance() {
    static FontLibrary library;
    return library;
}

std::string FontLibrary::resolveFontFile(std::string_view fontName) const {
    if (auto found = resolved_.find(fontName); found != resolved_.end()) return found->second;
    const FileUtils& files = FileUtils::getInstance();
    std::string file;
    for (const auto& alias : font_config::kAliases) {
        if (alias.name == fontName) file = files.fullPathForFilename(alias.file);
    }
    if (file.empty() && !fontName.empty()) file = files.fullPathForFilename(fontName);
    if (file.empty()) file = files.fullPathForFilename(font_config::kDefaultFontFile);
    if (file.empty()) file = files.fullPathForFilename(font_config::kFallbackFontFile);
    resolved_.emplace(std::string(fontName), file);
    return file;
}

bool FontLibrary::initialise() {
    if (initialised_) return true;
    if (initFailed_) return false;
    if (!TTF_WasInit() && TTF_Init() != 0) {
        logError(std::string("FontLibrary: SDL_ttf could not start: ") + TTF_GetError());
        initFailed_ = true;
        return false;
    }
    initialised_ = true;
    return true;
}

TTF_Font* FontLibrary::open(const std::string& file, int pointSize, int outline) {
    if (file.empty() || !initialise()) return nullptr;
    Key key{file, pointSize, outline};
    if (auto found = fonts_.find(key); found != fonts_.end()) return found->second;
    if (failedFiles_.contains(file)) return nullptr;
    TTF_Font* font = TTF_OpenFont(file.c_str(), pointSize);
    if (!font) {
        logError("FontLibrary: cannot open font " + file + ": " + TTF_GetError());
        failedFiles_.emplace(file, true);
        return nullptr;
    }
    if (outline > 0) TTF_SetFontOutline(font, outline);
    fonts_.emplace(std::move(key), font);
    return font;
}

namespace {
int wholePoints(float pointSize) { return std::max(1, static_cast<int>(std::lround(pointSize))); }
} // namespace

TTF_Font* FontLibrary::getFont(std::string_view fontName, float pointSize, int outline) {
    TTF_Font* font = open(resolveFontFile(fontName), wholePoints(pointSize), outline);
    return font ? font : getFallbackFont(pointSize, outline);
}

TTF_Font* FontLibrary::getFallbackFont(float pointSize, int outline) {
    return open(FileUtils::getInstance().fullPathForFilename(font_config::kFallbackFontFile), wholePoints(pointSize),
                outline);
}

TTF_Font* FontLibrary::fontForCodepoint(TTF_Font* font, char32_t codepoint, float pointSize, int outline) {
    if (font && TTF_GlyphIsProvided32(font, codepoint)) return font;
    TTF_Font* fallback = getFallbackFont(pointSize, outline);
    if (fallback && fallback != font && TTF_GlyphIsProvided32(fallback, codepoint)) return fallback;
    return nullptr;
}

bool FontLibrary::canDraw(std::string_view fontName, std::string_view text) {
    constexpr float kProbeSize = 24;
    TTF_Font* font = getFont(fontName, kProbeSize);
    if (!font && !getFallbackFont(kProbeSize)) return true;
    for (char32_t codepoint : utf8::decode(text)) {
        if (codepoint == ' ' || codepoint == '\t' || codepoint == '\n' || codepoint == '\r' || codepoint == 0x3000)
            continue;
        if (!fontForCodepoint(font, codepoint, kProbeSize)) return false;
    }
    return true;
}

void FontLibrary::shutdown() {
    for (auto& [key, font] : fonts_)
        TTF_CloseFont(font);
    fonts_.clear();
    failedFiles_.clear();
    resolved_.clear();
    if (initialised_ && TTF_WasInit()) TTF_Quit();
    initialised_ = false;
    initFailed_ = false;
}

} // namespace engine
