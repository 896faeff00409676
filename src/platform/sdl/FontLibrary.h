#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <unordered_map>

namespace platform::sdl {

// Finds the game's font through fontconfig, opens it at the sizes the interface
// asks for, and caches rendered text as textures so that steady play renders no
// glyphs. Lives as long as the renderer that owns it.
class FontLibrary {
  public:
    explicit FontLibrary(SDL_Renderer* renderer);
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    bool ok() const { return !regularPath_.empty(); }

    // A texture of `text` in white at `pixelSize`, bold or italic when asked;
    // tint it with SDL_SetTextureColorMod. The texture stays owned by the cache
    // until it is evicted (see evictions()). Returns null for empty text or
    // when no font is available.
    // When the renderer draws into registered pixels (SetDirectTarget),
    // `pixels` receives the text's own white ARGB surface, owned like the
    // texture, so that it can be blended in directly.
    SDL_Texture* Text(const std::string& text, int pixelSize, bool bold, int* width, int* height,
                      bool italic = false, SDL_Surface** pixels = nullptr);

    // Measures without rendering.
    bool Measure(const std::string& text, int pixelSize, bool bold, int* width, int* height,
                 bool italic = false);

    // Pixels from the top of a line to the baseline at a size.
    int Ascent(int pixelSize, bool bold);

    // Counts textures dropped from the cache; a holder of texture pointers
    // fetches them again when it changes.
    uint64_t evictions() const { return evictions_; }

    // The font file fontconfig picks for a family and style, or "" when none.
    static std::string FindFontFile(const std::string& family, bool bold);

  private:
    struct Entry {
        SDL_Texture* texture = nullptr;
        SDL_Surface* pixels = nullptr;
        int width = 0;
        int height = 0;
        std::list<std::string>::iterator lru;
    };

    TTF_Font* FontAt(int pixelSize, bool bold, bool italic = false);

    SDL_Renderer* renderer_;
    bool ownsTtf_ = false;
    static int liveLibraries_;
    std::string regularPath_;
    std::string boldPath_;
    std::map<std::pair<int, int>, TTF_Font*> fonts_;
    uint64_t evictions_ = 0;
    std::unordered_map<std::string, Entry> textures_;
    std::list<std::string> lru_;
    static constexpr size_t kMaxTextures = 512;
};

}  // namespace platform::sdl
