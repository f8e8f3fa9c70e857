/*
 * Turns a font name, size and outline into a SizedFont while keeping one open SDL_ttf face per
 * file. getFont() resolves the name to a file, and open() then looks up that file, size and
 * outline, asking openFace() for the shared face when the combination is new. Getting a SizedFont
 * does not adjust a face that is already open; select() does that, so it must come before each
 * measuring or drawing that depends on size or outline. shutdown() empties all the caches, after
 * which fonts can be opened afresh.
 */
#include "engine/ui/FontLibrary.h"

#include <algorithm>
#include <cmath>
#include <string>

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
    // Each later step runs while file is still empty, so an alias whose file is missing is next
    // tried as a file name itself, then as the default font. The result is cached even when empty:
    // a font installed later goes unnoticed until shutdown().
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

TTF_Font* FontLibrary::openFace(const std::string& file, int pointSize) {
    // An open face is returned at whatever size it has now; pointSize counts just for the first
    // opening.
    if (auto found = faces_.find(file); found != faces_.end()) return found->second.font;
    if (failedFiles_.contains(file)) return nullptr;
    TTF_Font* font = TTF_OpenFont(file.c_str(), pointSize);
    if (!font) {
        logError("FontLibrary: cannot open font " + file + ": " + TTF_GetError());
        failedFiles_.emplace(file, true);
        return nullptr;
    }
    // faceOf_ keeps the address of this record, which works because std::map does not move its
    // elements when others are inserted. The outline starts at 0, as SDL_ttf opens a font without
    // one.
    Face& face = faces_.emplace(file, Face{font, pointSize, 0}).first->second;
    faceOf_.emplace(font, &face);
    return font;
}

const SizedFont* FontLibrary::open(const std::string& file, int pointSize, int outline) {
    if (file.empty() || !initialise()) return nullptr;
    // Equal requests get the same pointer, which lets callers key caches by it. One file asked for
    // at 24 points, at 24 with outline 2 and at 32 gives three SizedFonts on one face.
    Key key{file, pointSize, outline};
    if (auto found = sizes_.find(key); found != sizes_.end()) return found->second.get();
    TTF_Font* face = openFace(file, pointSize);
    if (!face) return nullptr;
    auto sized = std::make_unique<SizedFont>(SizedFont{face, pointSize, outline});
    return sizes_.emplace(std::move(key), std::move(sized)).first->second.get();
}

TTF_Font* FontLibrary::select(const SizedFont* font) {
    if (!font) return nullptr;
    const auto found = faceOf_.find(font->face);
    if (found == faceOf_.end()) return nullptr;
    Face& face = *found->second;
    // Changing size or outline makes SDL_ttf drop the font's cached glyphs, so a setting that
    // already matches is left alone.
    if (face.pointSize != font->pointSize) {
        if (TTF_SetFontSize(face.font, font->pointSize) != 0)
            logError("FontLibrary: cannot set a font to " + std::to_string(font->pointSize) +
                     " points: " + TTF_GetError());
        face.pointSize = font->pointSize;
    }
    if (face.outline != font->outline) {
        TTF_SetFontOutline(face.font, font->outline);
        face.outline = font->outline;
    }
    return face.font;
}

namespace {
// Halves round away from zero: 23.5 gives 24, while 0.3 rounds to 0 and is raised to 1.
int wholePoints(float pointSize) { return std::max(1, static_cast<int>(std::lround(pointSize))); }
} // namespace

const SizedFont* FontLibrary::getFont(std::string_view fontName, float pointSize, int outline) {
    const SizedFont* font = open(resolveFontFile(fontName), wholePoints(pointSize), outline);
    // Reached with null when the resolved file does not open, for example because it is damaged;
    // the fallback font then gets its try.
    return font ? font : getFallbackFont(pointSize, outline);
}

const SizedFont* FontLibrary::getFallbackFont(float pointSize, int outline) {
    return open(FileUtils::getInstance().fullPathForFilename(font_config::kFallbackFontFile), wholePoints(pointSize),
                outline);
}

const SizedFont* FontLibrary::fontForCodepoint(const SizedFont* font, char32_t codepoint, float pointSize,
                                               int outline) {
    // Whether a face has a glyph does not depend on its size: no select() needed.
    if (font && TTF_GlyphIsProvided32(font->face, codepoint)) return font;
    const SizedFont* fallback = getFallbackFont(pointSize, outline);
    // When font already is the fallback at this size and outline, the pointers are equal and the
    // same face is not asked twice.
    if (fallback && fallback != font && TTF_GlyphIsProvided32(fallback->face, codepoint)) return fallback;
    return nullptr;
}

bool FontLibrary::canDraw(std::string_view fontName, std::string_view text) {
    constexpr float kProbeSize = 24;
    const SizedFont* font = getFont(fontName, kProbeSize);
    if (!font && !getFallbackFont(kProbeSize)) return true;
    for (char32_t codepoint : utf8::decode(text)) {
        if (codepoint == ' ' || codepoint == '\t' || codepoint == '\n' || codepoint == '\r' || codepoint == 0x3000)
            continue;
        if (!fontForCodepoint(font, codepoint, kProbeSize)) return false;
    }
    return true;
}

void FontLibrary::shutdown() {
    // Faces are closed before TTF_Quit(), which SDL_ttf requires. The maps go together, since
    // faceOf_ and sizes_ refer to the closed faces. A repeated call, such as the destructor's,
    // finds the maps empty and initialised_ false, and does nothing more.
    for (auto& [file, face] : faces_)
        TTF_CloseFont(face.font);
    faces_.clear();
    faceOf_.clear();
    sizes_.clear();
    failedFiles_.clear();
    resolved_.clear();
    if (initialised_ && TTF_WasInit()) TTF_Quit();
    initialised_ = false;
    initFailed_ = false;
}

} // namespace engine
