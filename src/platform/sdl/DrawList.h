#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace platform::sdl {

// One frame's drawing as a list of commands, recorded first and drawn after.
// Comparing a frame's list with the previous frame's gives the rectangle where
// the picture can differ (the damage): the equal commands of both lists are
// paired in order, and a pixel outside the rectangles of the commands that
// changed, appeared or went away is touched by the same commands, in the same
// order, with the same parameters, in both frames, so it keeps its value. Drawing the new list kept
// to that rectangle over the previous frame's pixels therefore gives exactly the full redraw. A
// change under an unchanged opaque fill drawn later (a panel over the world) is hidden by it, so
// the damage leaves out what such a fill covers.
//
// Each command carries a hash of everything that decides its pixels (the
// clip rectangle in force included) and the pixel rectangle it can touch.
// Images are known by their pixels' address and a key of their content given
// by the caller, so that a reused address with other content still counts as a
// change.
class DrawList {
  public:
    // Starts a frame of the given size (pixels).
    void Begin(int width, int height);

    // Recording, in drawing order.
    void Clear(SDL_Color color);
    // Keeps what follows to `rect` (null: the whole target).
    void Clip(const SDL_Rect* rect);
    // A convex polygon in one colour (see FillConvexSpans).
    void Convex(const SDL_FPoint* points, int count, SDL_Color color);
    // The same with smooth edges, less an optional convex hole inside it
    // (see FillConvexSmooth).
    void Smooth(const SDL_FPoint* points, int count, SDL_Color color,
                const SDL_FPoint* hole = nullptr, int holeCount = 0);
    // An opaque convex polygon whose outline fades out over a pixel centred
    // on it, by each pixel's distance from it (see FillConvexFaded): a
    // figure's outline pieces, bold however thin.
    void Faded(const SDL_FPoint* points, int count, SDL_Color color);
    // SDL_RenderFillRectF with the colour and blend mode.
    void Rect(const SDL_FRect& rect, SDL_Color color, SDL_BlendMode mode);
    // Triangles, opaque (drawn without blending) or blended, colours shaded
    // across each (see FillShadedTriangles; a triangle marking a smooth edge
    // is drawn with it smooth on every renderer).
    void Triangles(const SDL_Vertex* vertices, int count, bool blended);
    // A text piece: `pixels` blended in tinted (BlendImage) where the renderer
    // draws directly, else `texture` copied with the tint as its modulation;
    // turned by `angle` degrees about its centre when `turned`. `content`
    // identifies what the image shows.
    void Image(SDL_Texture* texture, const SDL_Surface* pixels, uint64_t content,
               const SDL_FRect& dst, SDL_Color tint, bool turned, double angle);

    // The rectangle where this frame's picture can differ from `previous`'s
    // (empty: the same picture). A list of another size differs everywhere.
    // The damage is also kept as a few disjoint rectangles (damageAreas), so
    // that changes far apart, a torch on either wall, do not redraw all
    // that lies between them.
    SDL_Rect Damage(const DrawList& previous) const;
    // The disjoint rectangles of the last Damage, which together hold every
    // pixel that can differ; at most kMostAreas of them.
    const std::vector<SDL_Rect>& damageAreas() const { return areas_; }
    static constexpr size_t kMostAreas = 16;

    // Draws the list onto the renderer, everything kept to `area`.
    void Draw(SDL_Renderer* renderer, const SDL_Rect& area) const;
    // The same for each of the disjoint `areas` in turn.
    void Draw(SDL_Renderer* renderer, const std::vector<SDL_Rect>& areas) const;

    size_t size() const { return commands_.size(); }
    void Swap(DrawList& other) noexcept;

  private:
    enum class Kind : uint8_t { Clear, Clip, Convex, Smooth, Faded, Rect, Opaque, Blended, Image };
    struct Command {
        Kind kind;
        bool turned = false;
        bool noClip = false;
        bool smoothEdges = false;  // triangles marking smooth edges among them
        SDL_Color color{};
        SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
        uint32_t first = 0, count = 0;  // points or vertices
        uint32_t holeCount = 0;         // a smooth fill's hole: the points after its own
        SDL_FRect rect{};
        SDL_Rect clip{};
        SDL_Texture* texture = nullptr;
        const SDL_Surface* pixels = nullptr;
        double angle = 0.0;
        uint64_t hash = 0;
        SDL_Rect box{};    // the pixels it can touch
        SDL_Rect cover{};  // pixels it certainly paints over, opaque (may be empty)
    };
    Command& Add(Kind kind);
    // Records a convex fill of either kind.
    void Polygon(Kind kind, const SDL_FPoint* points, int count, SDL_Color color,
                 const SDL_FPoint* hole, int holeCount);
    // The command's box: `bounds` (floor/ceil, one pixel to spare) kept to the
    // clip in force and the target.
    void Seal(Command& c, float x0, float y0, float x1, float y1, uint64_t hash);
    // Sets the command's cover to the pixel rectangle within x0..x1, y0..y1
    // (one pixel kept off each edge), kept to the clip in force and the target.
    void Cover(Command& c, float x0, float y0, float x1, float y1);

    // `box` less `cut`, as up to four disjoint bands (the box itself when
    // they do not meet) written to `out`; returns how many.
    static int Subtract(const SDL_Rect& box, const SDL_Rect& cut, SDL_Rect out[4]);

    // Adds `box` to the disjoint areas_: joined with an area when drawing
    // them apart would cost more than the pixels their union adds, else less
    // the parts that areas already hold.
    void AddArea(SDL_Rect box, int depth = 0) const;
    // True when one of the areas_ holds all of `box`.
    bool Within(const SDL_Rect& box) const;

    struct Change {
        SDL_Rect box;
        size_t at;  // see Damage
    };
    mutable std::vector<Change> changes_;
    mutable std::vector<size_t> covers_;
    mutable std::vector<SDL_Rect> areas_;
    mutable std::vector<SDL_Rect> pieces_, rest_;
    // Which hashes each list holds, one bit per hash's low bits: a command
    // whose hash the other list cannot hold is not looked for there.
    static constexpr uint64_t kSeenBits = uint64_t{1} << 15;
    mutable std::vector<uint64_t> seenBefore_, seenNow_;
    int width_ = 0, height_ = 0;
    bool clipped_ = false;
    SDL_Rect clip_{};
    std::vector<Command> commands_;
    std::vector<SDL_FPoint> points_;
    std::vector<SDL_Vertex> vertices_;
    mutable std::vector<SDL_FRect> rows_;
    mutable std::vector<SDL_Vertex> batch_, core_, band_;
};

}  // namespace platform::sdl
