// A target that does not keep its pixels gets each frame through a texture
// kept from frame to frame, copied to it whole; a target that still holds the
// last frame can take only the changed areas of that texture. Both must show
// the same picture every frame. The demo scene (walking monsters, flickering
// torches, a lightning strike, a radial timer) is drawn both ways on software
// renderers over surfaces and compared after every frame; the target copied
// whole is wiped before each frame, so anything not copied would show.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "DemoScene.h"
#include "platform/sdl/SceneRenderer.h"
#include "support/SceneHarness.h"

namespace {

using Target = platform::sdl::SceneRenderer::Target;

constexpr int kWidth = 270;
constexpr int kHeight = 480;

struct Picture {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<platform::sdl::SceneRenderer> scene;

    Picture() {
        surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = SDL_CreateSoftwareRenderer(surface);
        scene = std::make_unique<platform::sdl::SceneRenderer>(renderer);
    }
    ~Picture() {
        scene.reset();
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    SDL_Rect DrawChanges(Target target) {
        const SDL_Rect d = scene->DrawChanges(kWidth, kHeight, target);
        SDL_RenderFlush(renderer);
        return d;
    }
    long AreaDrawn() const {
        long drawn = 0;
        for (const SDL_Rect& a : scene->drawnAreas()) drawn += long(a.w) * a.h;
        return drawn;
    }
    bool operator==(const Picture& other) const {
        return std::memcmp(surface->pixels, other.surface->pixels,
                           size_t(surface->pitch) * size_t(kHeight)) == 0;
    }
};

TEST(CopiedTargetTest, CopyingOnlyTheChangesShowsWhatCopyingWholeShows) {
    engine::testing::SceneHarness harness(1.0 / 60.0, {float(kWidth), float(kHeight)});
    Picture whole, changes;
    whole.scene->InstallTextMeasurer();
    harness.Load("Demo", [](engine::Scene& s) { platform::sdl::testing::BuildDemoScene(s, 5); });
    int frames = 0, drawn = 0, differing = 0, partial = 0, wholeCopies = 0;
    std::string firstDifference;
    harness.engine().onRender().Add([&] {
        SDL_FillRect(whole.surface, nullptr, 0xffff00ffu);
        const SDL_Rect w = whole.DrawChanges(Target::CopiedWhole);
        const SDL_Rect c = changes.DrawChanges(Target::CopiedChanges);
        ++frames;
        ASSERT_TRUE(SDL_RectEquals(&w, &c)) << "frame " << frames;
        if (w.w <= 0 || w.h <= 0) return;  // nothing copied: the wiped target stays wiped
        ++drawn;
        wholeCopies += whole.AreaDrawn() == long(kWidth) * kHeight;
        partial += changes.AreaDrawn() < long(kWidth) * kHeight;
        if (!(whole == changes) && differing++ == 0)
            firstDifference = "frame " + std::to_string(frames);
    });
    harness.StepSeconds(3.0);

    EXPECT_EQ(differing, 0) << "first at " << firstDifference << " of " << frames;
    // The whole texture went to its target every time it changed; only the
    // changes, in most frames less than the whole picture, went to the other.
    EXPECT_EQ(wholeCopies, drawn);
    EXPECT_GT(2 * partial, drawn) << partial << " of " << drawn;
}

}  // namespace
