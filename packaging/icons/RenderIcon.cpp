// Build tool: renders the game's SVG icon at one size into a PNG file, for the
// desktop's icon theme. Usage: cryptsum_render_icon ICON.svg SIZE OUT.png
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s ICON.svg SIZE OUT.png\n", argv[0]);
        return 2;
    }
    int size = std::atoi(argv[2]);
    if (size < 1 || size > 4096) {
        std::fprintf(stderr, "bad size %s\n", argv[2]);
        return 2;
    }
    SDL_RWops* in = SDL_RWFromFile(argv[1], "rb");
    if (in == nullptr) {
        std::fprintf(stderr, "cannot open %s: %s\n", argv[1], SDL_GetError());
        return 1;
    }
    SDL_Surface* image = IMG_LoadSizedSVG_RW(in, size, size);
    SDL_RWclose(in);
    if (image == nullptr) {
        std::fprintf(stderr, "cannot render %s: %s\n", argv[1], IMG_GetError());
        return 1;
    }
    int result = 0;
    if (image->w != size || image->h != size) {
        std::fprintf(stderr, "rendered %dx%d, not %dx%d\n", image->w, image->h, size, size);
        result = 1;
    } else if (IMG_SavePNG(image, argv[3]) != 0) {
        std::fprintf(stderr, "cannot write %s: %s\n", argv[3], IMG_GetError());
        result = 1;
    }
    SDL_FreeSurface(image);
    return result;
}
