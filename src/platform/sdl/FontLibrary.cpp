/*
 * Turns strings into white textures in stages: fontconfig supplies file paths at construction,
 * FontAt opens a file on the first use of a size and style, and Text renders with that font and
 * keeps the result. Fonts stay open until destruction, while textures are limited in number and
 * the least recently used goes first. textures_ and lru_ hold the same keys, so they have to
 * change together. Without a regular font, Text and Measure report failure and Ascent falls back
 * to the pixel size.
 */
#include "platform/sdl/FontLibrary.h"

#include <fontconfig/fontconfig.h>
#include <spdlog/spdlog.h>

#include <algorithm>

#include "platform/sdl/SpanFill.h"

namespace platform::sdl {

std::string FontLibrary::FindFontFile(const std::string& family, bool bold) {
    std::string result;
    if (!FcInit()) return result;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    if (!pattern) return result;
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    // Both substitutions must run before the match: they apply the configuration's rules and fill
    // in properties the pattern leaves open. The match is the nearest font, which may be of
    // another family than the one asked for.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult matchResult = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &matchResult);
    if (match) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
            // The string belongs to the matched pattern, so it is copied before that pattern is
            // destroyed.
            result = reinterpret_cast<const char*>(file);
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return result;
}

// Live font libraries; fontconfig's configuration is released with the last.
int FontLibrary::liveLibraries_ = 0;

FontLibrary::FontLibrary(SDL_Renderer* renderer) : renderer_(renderer) {
    // Counted before TTF_Init can fail, because the destructor also runs after the early return
    // and takes one off again.
    ++liveLibraries_;
    // SDL_ttf counts its initialisations, so each library holds one of its own
    // and releases only that one.
    if (TTF_Init() != 0) {
        spdlog::error("text rendering unavailable: {}", TTF_GetError());
        return;
    }
    ownsTtf_ = true;
    regularPath_ = FindFontFile("DejaVu Sans", false);
    boldPath_ = FindFontFile("DejaVu Sans", true);
    if (boldPath_.empty()) boldPath_ = regularPath_;
    if (regularPath_.empty()) {
        spdlog::error("no font found through fontconfig; text will not be drawn");
    } else {
        spdlog::info("font: {}", regularPath_);
    }
}

FontLibrary::~FontLibrary() {
    for (auto& [key, entry] : textures_) {
        SDL_DestroyTexture(entry.texture);
        SDL_FreeSurface(entry.pixels);
    }
    // Fonts have to be closed while SDL_ttf is still initialised, hence before TTF_Quit.
    for (auto& [key, font] : fonts_) TTF_CloseFont(font);
    if (ownsTtf_) TTF_Quit();
    // Fontconfig is only used to find the files (at construction); its
    // configuration goes with the last library.
    if (--liveLibraries_ == 0) FcFini();
}

TTF_Font* FontLibrary::FontAt(int pixelSize, bool bold, bool italic) {
    if (regularPath_.empty()) return nullptr;
    pixelSize = std::clamp(pixelSize, 4, 400);
    auto key = std::make_pair(pixelSize, (bold ? 1 : 0) | (italic ? 2 : 0));
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    TTF_Font* font = TTF_OpenFont((bold ? boldPath_ : regularPath_).c_str(), pixelSize);
    if (!font) {
        spdlog::error("cannot open font at size {}: {}", pixelSize, TTF_GetError());
    } else if (italic) {
        TTF_SetFontStyle(font, TTF_STYLE_ITALIC);
    }
    // A failed open is stored as null too, so the same size and style is neither retried nor
    // logged again.
    fonts_[key] = font;
    return font;
}

int FontLibrary::Ascent(int pixelSize, bool bold) {
    TTF_Font* font = FontAt(pixelSize, bold);
    return font ? TTF_FontAscent(font) : pixelSize;
}

bool FontLibrary::Measure(const std::string& text, int pixelSize, bool bold, int* width,
                          int* height, bool italic) {
    TTF_Font* font = FontAt(pixelSize, bold, italic);
    if (!font || text.empty()) return false;
    return TTF_SizeUTF8(font, text.c_str(), width, height) == 0;
}

SDL_Texture* FontLibrary::Text(const std::string& text, int pixelSize, bool bold, int* width,
                               int* height, bool italic, SDL_Surface** pixels) {
    if (pixels) *pixels = nullptr;
    if (text.empty()) return nullptr;
    // Size and style come before the first colon, so text cannot be mistaken for them: bold italic
    // "Hi" at 12 gives "12bi:Hi".
    std::string key = std::to_string(pixelSize) + (bold ? "b" : "r") + (italic ? "i:" : ":") + text;
    auto it = textures_.find(key);
    if (it != textures_.end()) {
        // Moving the node with splice keeps the iterator stored in the entry valid.
        lru_.splice(lru_.begin(), lru_, it->second.lru);
        if (width) *width = it->second.width;
        if (height) *height = it->second.height;
        if (pixels) *pixels = it->second.pixels;
        return it->second.texture;
    }
    TTF_Font* font = FontAt(pixelSize, bold, italic);
    if (!font) return nullptr;
    SDL_Surface* surface =
        TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!surface) return nullptr;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
    Entry entry;
    entry.texture = texture;
    entry.width = surface->w;
    entry.height = surface->h;
    if (texture && DirectTarget(renderer_)) {
        entry.pixels = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    }
    SDL_FreeSurface(surface);
    if (!texture) return nullptr;
    lru_.push_front(key);
    entry.lru = lru_.begin();
    textures_.emplace(key, entry);
    // The new key sits at the front, so a 513th entry pushes out the one at the back and not
    // itself.
    if (textures_.size() > kMaxTextures) {
        const std::string& oldest = lru_.back();
        auto old = textures_.find(oldest);
        if (old != textures_.end()) {
            SDL_DestroyTexture(old->second.texture);
            SDL_FreeSurface(old->second.pixels);
            textures_.erase(old);
            ++evictions_;
        }
        lru_.pop_back();
    }
    if (width) *width = entry.width;
    if (height) *height = entry.height;
    if (pixels) *pixels = entry.pixels;
    return texture;
}

}  // namespace platform::sdl
