// Every screen of the game laid out at phone, tablet and desktop window shapes in
// both orientations, with no server, and checked the way a player looks at it:
//
//  - Nothing that must stay apart overlaps. The things compared are the visible
//    text (the box its glyphs take, placed by its alignment, as the renderer
//    measures it) and the controls a player taps (buttons, sliders with their
//    handles, toggles, text fields, drop-downs, list viewports). A control is not
//    compared with its own parts, and panels and backgrounds are not compared at
//    all: they are what things sit on. A modal layer (a full-screen tap-blocking
//    panel such as a popup) hides what was drawn before it, so only what is on
//    it and above it is compared. Inside a scrolling list everything is cut to
//    the list's viewport and what the viewport hides is left out.
//  - Every control and every text outside a scrolling list is inside the window.
//  - A text drawn on a panel of its own (a button's face, a pill, a card) fits
//    inside that panel.
//
// Besides controls, panels that take taps (a question card, the battle's header
// that keeps taps off the corridor) are compared like controls. An opaque panel
// that takes no taps (a badge, a lock band) hides the texts under it on purpose,
// and a list that shows nothing is only a surface for the note in its middle.
//
// Each fault reads as a bug report: the window shape, the screen and its state,
// and the objects' names, with their boxes in pixels.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/GameManager.h"
#include "content/AssetPaths.h"
#include "content/GameData.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/Dropdown.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/RectMask2D.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/ScrollRect.h"
#include "engine/Selectable.h"
#include "engine/Slider.h"
#include "engine/Text.h"
#include "framework/api/APIController.h"
#include "framework/core/PlayerController.h"
#include "levels/LevelManager.h"
#include "levels/MenuTabs.h"
#include "platform/sdl/SceneRenderer.h"
#include "questions/GameRandom.h"
#include "records/AppController.h"
#include "scenes/Style.h"
#include "services/settings/PlayerOptions.h"
#include "support/OfflineGame.h"
#include "support/SceneHarness.h"

namespace Korvane::Cryptsum::testing {

namespace {

using engine::GameObject;
using engine::Rect;

// A window shape, and the player's text size (the large text raises the
// reading sizes, which must still fit their boxes).
struct Shape {
    int width;
    int height;
    float text = kit::TextScale::kNormal;
};

std::string ShapeName(const Shape& shape) {
    return std::to_string(shape.width) + "x" + std::to_string(shape.height) +
           (shape.text != kit::TextScale::kNormal ? " large text" : "");
}

// A thing a player sees or taps, where it is on screen (pixels, y up).
struct Item {
    GameObject* object = nullptr;
    Rect box;
    bool control = false;
    bool inList = false;  // inside a scrolling list's viewport
    Rect frame;           // the panel a text is drawn on, when it has one
    Rect whole;           // the text's box before its list cut it
    bool hasFrame = false;
    bool emptyList = false;  // a list viewport with nothing in it
};

Rect Intersection(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
    const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return Rect::MinMax(x0, y0, std::max(x0, x1), std::max(y0, y1));
}

Rect Union(const Rect& a, const Rect& b) {
    return Rect::MinMax(std::min(a.xMin(), b.xMin()), std::min(a.yMin(), b.yMin()),
                        std::max(a.xMax(), b.xMax()), std::max(a.yMax(), b.yMax()));
}

// Inside `outer`, allowing for rounding.
bool Inside(const Rect& inner, const Rect& outer, float slack = 1.0f) {
    return inner.xMin() >= outer.xMin() - slack && inner.xMax() <= outer.xMax() + slack &&
           inner.yMin() >= outer.yMin() - slack && inner.yMax() <= outer.yMax() + slack;
}

bool IsAncestor(const GameObject* ancestor, const GameObject* object) {
    for (const GameObject* o = object ? object->parent() : nullptr; o; o = o->parent())
        if (o == ancestor) return true;
    return false;
}

// The object's name with its parent's and grandparent's: "Card/Name".
std::string PathOf(const GameObject* object) {
    std::string path = object->name();
    const GameObject* o = object->parent();
    for (int i = 0; i < 2 && o; ++i, o = o->parent()) path = o->name() + "/" + path;
    return path;
}

// The box the text's glyphs take in its rectangle, in the rectangle's canvas
// units relative to its bottom-left corner; a text that shrinks to fit is
// measured at the size it shrinks to. Empty when nothing shows.
bool InkBox(engine::Text& text, const Rect& local, Rect& ink) {
    if (text.shownText().find_first_not_of(" \n") == std::string::npos) return false;
    const float width = text.wordWrapping() ? local.width : -1.0f;
    glm::vec2 size = text.Measure(width);
    if (text.autoSize()) {
        const float kept = text.fontSize();
        float lo = std::floor(text.fontSizeMin()), hi = std::ceil(text.fontSizeMax());
        while (lo < hi) {
            const float mid = std::floor((lo + hi + 1.0f) / 2.0f);
            text.setFontSize(mid);
            const glm::vec2 m = text.Measure(width);
            if (m.x <= local.width + 0.5f && m.y <= local.height + 0.5f)
                lo = mid;
            else
                hi = mid - 1.0f;
        }
        text.setFontSize(lo);
        size = text.Measure(width);
        text.setFontSize(kept);
    }
    if (size.x <= 0.0f || size.y <= 0.0f) return false;
    const float hx = engine::HorizontalFraction(text.alignment());
    const float vy = engine::VerticalFractionFromTop(text.alignment());
    const float x = (local.width - size.x) * hx;
    const float y = (local.height - size.y) * (1.0f - vy);
    ink = Rect::MinMax(x, y, x + size.x, y + size.y);
    return true;
}

bool Visible(const GameObject& object) {
    return object.activeInHierarchy() && engine::CanvasGroup::EffectiveAlpha(&object) > 0.01f;
}

// Walks the screen's canvases in drawing order and gathers what it shows.
class Survey {
  public:
    explicit Survey(Rect window) : window_(window) {}

    std::vector<Item> items;

    void Walk(GameObject& object, Rect clip, bool inList) {
        if (!Visible(object)) return;
        auto* rect = object.GetComponent<engine::RectTransform>();
        if (!rect) return;
        const Rect screen = rect->screenRect();
        auto* image = object.GetComponent<engine::Image>();
        // A modal layer covers what was drawn before it.
        const bool modal = image && image->raycastTarget() && Inside(window_, screen, 1.0f);
        if (modal) items.clear();

        // An opaque panel that takes no taps (a badge, a band) hides the texts
        // drawn before it under it: it covers them on purpose.
        if (image && image->color().a > 0.99f && !image->raycastTarget())
            std::erase_if(items, [&](const Item& item) {
                return !item.control && !IsAncestor(item.object, &object) &&
                       Inside(item.box, Intersection(screen, clip), 0.0f);
            });

        // Controls, list viewports, and panels that take taps (a question card, a
        // header that keeps taps off the corridor) are all places a finger goes.
        const bool control = object.GetComponent<engine::Selectable>() ||
                             object.GetComponent<engine::ScrollRect>() ||
                             (image && image->raycastTarget() && !modal);
        if (control) {
            Rect box = screen;
            if (auto* slider = object.GetComponent<engine::Slider>())
                if (slider->handleRect() && slider->handleRect()->gameObject()->activeInHierarchy())
                    box = Union(box, slider->handleRect()->screenRect());
            Add(object, inList ? Intersection(box, clip) : box, true, inList);
        }
        if (auto* text = object.GetComponent<engine::Text>(); text && text->color().a > 0.01f) {
            Rect ink;
            const Rect local = rect->rect();
            if (local.width > 0.0f && InkBox(*text, local, ink)) {
                const float k = screen.width / local.width;
                const Rect box =
                    Rect::MinMax(screen.xMin() + ink.xMin() * k, screen.yMin() + ink.yMin() * k,
                                 screen.xMin() + ink.xMax() * k, screen.yMin() + ink.yMax() * k);
                if (Add(object, inList ? Intersection(box, clip) : box, false, inList)) {
                    GameObject* parent = object.parent();
                    auto* panel = parent ? parent->GetComponent<engine::Image>() : nullptr;
                    if (panel && panel->color().a > 0.01f && !panel->sprite().empty()) {
                        items.back().frame =
                            parent->GetComponent<engine::RectTransform>()->screenRect();
                        items.back().hasFrame = true;
                        items.back().whole = box;
                    }
                }
            }
        }
        if (object.GetComponent<engine::RectMask2D>()) {
            clip = inList ? Intersection(clip, screen) : screen;
            inList = true;
        }
        const size_t before = items.size();
        const size_t self = control ? before - 1 : before;
        for (size_t i = 0; i < object.childCount(); ++i) Walk(*object.child(i), clip, inList);
        // A list that shows nothing is only a surface: a note in its middle (no
        // scores yet, no events) is where it belongs.
        if (object.GetComponent<engine::ScrollRect>() && control && self < items.size() &&
            items[self].object == &object && items.size() == before)
            items[self].emptyList = true;
    }

  private:
    bool Add(GameObject& object, const Rect& box, bool control, bool inList) {
        if (box.width < 1.0f || box.height < 1.0f) return false;  // hidden by its list
        Item item;
        item.object = &object;
        item.box = box;
        item.control = control;
        item.inList = inList;
        items.push_back(item);
        return true;
    }

    Rect window_;
};

// A rectangle as "[left,bottom - right,top]" in whole pixels.
std::string Show(const Rect& r) {
    char text[96];
    std::snprintf(text, sizeof text, "[%.0f,%.0f - %.0f,%.0f]", r.xMin(), r.yMin(), r.xMax(),
                  r.yMax());
    return text;
}

// The faults of the active screen as it is now.
std::vector<std::string> LayoutFaults(const Shape& shape) {
    const Rect window{0.0f, 0.0f, float(shape.width), float(shape.height)};
    std::vector<GameObject*> canvases;
    for (GameObject* root : engine::SceneManager::GetActiveScene().GetRootGameObjects())
        if (root->GetComponent<engine::Canvas>()) canvases.push_back(root);
    std::stable_sort(canvases.begin(), canvases.end(), [](GameObject* a, GameObject* b) {
        return a->GetComponent<engine::Canvas>()->sortingOrder() <
               b->GetComponent<engine::Canvas>()->sortingOrder();
    });
    Survey survey(window);
    for (GameObject* canvas : canvases) survey.Walk(*canvas, window, false);

    std::vector<std::string> faults;
    const auto& items = survey.items;
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& a = items[i];
        const char* kind = a.control ? "control" : "text";
        if (!a.inList && !Inside(a.box, window))
            faults.push_back(std::string(kind) + " '" + PathOf(a.object) +
                             "' is not inside the window");
        if (a.hasFrame && !Inside(a.whole, a.frame))
            faults.push_back("text '" + PathOf(a.object) + "' runs out of its panel '" +
                             PathOf(a.object->parent()) + "'");
        for (size_t j = i + 1; j < items.size(); ++j) {
            const Item& b = items[j];
            if (IsAncestor(a.object, b.object) || IsAncestor(b.object, a.object)) continue;
            if ((a.emptyList && !b.control) || (b.emptyList && !a.control)) continue;
            const Rect both = Intersection(a.box, b.box);
            if (both.width > 1.0f && both.height > 1.0f)
                faults.push_back("'" + PathOf(a.object) + "' overlaps '" + PathOf(b.object) +
                                 "' (pixels " + Show(a.box) + " and " + Show(b.box) + ")");
        }
    }
    return faults;
}

// The first object of that name at or under `object`, shown or hidden.
GameObject* FindIn(GameObject& object, const std::string& name) {
    if (object.name() == name) return &object;
    for (size_t i = 0; i < object.childCount(); ++i)
        if (GameObject* found = FindIn(*object.child(i), name)) return found;
    return nullptr;
}

// The first object of that name in the active screen, shown or hidden.
GameObject* NamedObject(const std::string& name) {
    for (GameObject* root : engine::SceneManager::GetActiveScene().GetRootGameObjects())
        if (GameObject* found = FindIn(*root, name)) return found;
    ADD_FAILURE() << "no object named " << name;
    return nullptr;
}

// Sets the text of the label of that name under `root` (the screen when null).
void SetText(const std::string& name, const std::string& text, GameObject* root = nullptr) {
    GameObject* object = root ? FindIn(*root, name) : NamedObject(name);
    auto* label = object ? object->GetComponent<engine::Text>() : nullptr;
    if (label)
        label->setText(text);
    else
        ADD_FAILURE() << "no label named " << name;
}

void SetActive(const std::string& name, bool active) {
    if (GameObject* object = NamedObject(name)) object->SetActive(active);
}

// The whole game with no server, at one window shape, drawn by the real text
// measurer so that texts take the room they take on screen.
class LayoutShapes : public ::testing::TestWithParam<Shape> {
  protected:
    LayoutShapes()
        : surface_(SDL_CreateRGBSurfaceWithFormat(0, GetParam().width, GetParam().height, 32,
                                                  SDL_PIXELFORMAT_ARGB8888)),
          renderer_(surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr),
          harness_(1.0 / 60.0, {float(GetParam().width), float(GetParam().height)}) {
        Selvo::PlayerController::UseMemoryStores();
        Selvo::PlayerController::Set("GamesPlayed", std::int32_t{100});
        Selvo::APIController::ResetClassState();
        AppController::ResetClassState();
        GameRandom::Seed(7);
        MenuTabs::selected = 0;
        // Chosen as a player would, stored for the game's start to apply.
        PlayerOptions::Store(PlayerOptions::kLargeText, GetParam().text != kit::TextScale::kNormal);
    }
    ~LayoutShapes() override {
        kit::TextScale::factor = kit::TextScale::kNormal;
        engine::Text::SetMeasurer(nullptr);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (surface_) SDL_FreeSurface(surface_);
    }

    void SetUp() override {
        ASSERT_TRUE(renderer_) << SDL_GetError();
        ASSERT_TRUE(GameData::LoadShared(AssetPaths::AssetsDirectory()));
        scene_ = std::make_unique<platform::sdl::SceneRenderer>(renderer_);
        scene_->InstallTextMeasurer();
        engine::testing::BootWithoutServer(harness_);
        harness_.StepFrames(5);
    }

    void Open(const std::string& name) {
        engine::SceneManager::LoadScene(name);
        harness_.StepFrames(30);
        ASSERT_EQ(engine::SceneManager::GetActiveScene().name(), name);
    }

    // Lays out what the last change showed, then reports its faults.
    void Check(const std::string& state, const std::function<void()>& show = {}) {
        harness_.StepFrames(2);
        if (show) {
            show();
            harness_.StepFrames(1);
            show();  // again, over anything the frame animated
        }
        for (const std::string& fault : LayoutFaults(GetParam()))
            ADD_FAILURE() << ShapeName(GetParam()) << " " << state << ": " << fault;
        // LAYOUT_PICTURES=DIR: a picture of each state checked, to look at.
        if (const char* dir = std::getenv("LAYOUT_PICTURES")) {
            std::string file = ShapeName(GetParam()) + "-" + state;
            for (char& c : file)
                if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') c = '_';
            scene_->Draw(GetParam().width, GetParam().height);
            scene_->SaveScreenshot(std::string(dir) + "/" + file + ".png", GetParam().width,
                                   GetParam().height);
        }
    }

    // Every slider at its lowest, then at its highest value: the handle sits at
    // the bar's ends there.
    void CheckSliderEnds(const std::string& state) {
        for (const float end : {0.0f, 1.0f}) {
            for (engine::Slider* slider : engine::FindObjectsOfType<engine::Slider>())
                slider->setValue(slider->minValue() +
                                 end * (slider->maxValue() - slider->minValue()));
            Check(state +
                  (end == 0.0f ? " (sliders at their lowest)" : " (sliders at their highest)"));
        }
    }

    SDL_Surface* surface_;
    SDL_Renderer* renderer_;
    engine::testing::SceneHarness harness_;
    std::unique_ptr<platform::sdl::SceneRenderer> scene_;
};

TEST_P(LayoutShapes, MenuTabsAndItsPopup) {
    Open("RoomMenu");
    const char* tabs[] = {"Adventure", "Survival", "Training", "Events"};
    for (int i = 0; i < 4; ++i) {
        auto* menuTabs = engine::FindObjectOfType<MenuTabs>();
        ASSERT_NE(menuTabs, nullptr);
        menuTabs->Show(i);
        if (i == 2)
            CheckSliderEnds("RoomMenu, Training tab");
        else
            Check(std::string("RoomMenu, ") + tabs[i] + " tab");
    }
    Check("RoomMenu, event popup", [] {
        GameObject* popup = NamedObject("EventPopup");
        if (!popup) return;
        popup->SetActive(true);
        SetText("Title", "<b>Winter Sprint</b>", popup);
        SetText("Description", "Clear the crypt fastest to top the board.", popup);
        SetText("Status", "Ends in 3 days\n12 players\nYou are 4th", popup);
    });
}

TEST_P(LayoutShapes, BattleMidRunAndItsEndPanels) {
    LevelSettingsData* level = GameData::Shared()->FindLevel("Adventure_1");
    ASSERT_NE(level, nullptr);
    ASSERT_NE(LevelManager::Instance(), nullptr);
    GameManager::GameStarted = false;
    ASSERT_TRUE(LevelManager::Instance()->LoadLevel(level, 0));
    harness_.StepFrames(2);
    ASSERT_TRUE(harness_.StepUntil([] { return GameManager::GameStarted; }, 1200));
    harness_.StepFrames(30);
    // Four questions picked, typed answers, and the wave banner up.
    Check("GameScene mid-run", [] {
        SetActive("MultipleSelectionPanel", true);
        const char* questions[] = {"48 + 37", "96 - 58", "12 \xC3\x97 7", "2^10"};
        for (int i = 0; i < 4; ++i) {
            GameObject* card = NamedObject("Sum" + std::to_string(i));
            if (!card) return;
            card->SetActive(true);
            SetText("Question", questions[i], card);
            SetText("Answer", i == 3 ? "1024" : "?", card);
        }
        if (GameObject* wave = NamedObject("WaveBanner"))
            wave->GetComponent<engine::CanvasGroup>()->setAlpha(1.0f);
        SetText("LevelTimer", "128");
    });

    // A room's panel shows either the room pips (a room of a level of several)
    // or the run's scores (the level's end), never both.
    struct Panel {
        const char* state;
        const char* name;
        bool scores;
        bool rooms;
    };
    const Panel panels[] = {{"room won", "GameWinPanel", false, true},
                            {"level won", "GameWinPanel", true, false},
                            {"room lost", "GameOverPanel", false, true},
                            {"game over", "GameOverPanel", true, false},
                            {"paused", "PausePanel", false, false}};
    for (const Panel& panel : panels) {
        Check(std::string("GameScene, ") + panel.state + " panel", [&panel] {
            for (const char* name : {"GameWinPanel", "GameOverPanel", "PausePanel"})
                SetActive(name, std::string(name) == panel.name);
            if (GameObject* shown = NamedObject(panel.name))
                if (GameObject* rooms = FindIn(*shown, "RoomProgress")) {
                    rooms->SetActive(panel.rooms);
                    SetText("Pips", "\u25CF  \u25CF  \u25CB", rooms);
                    SetText("Caption", "Room 2 of 3 cleared", rooms);
                }
            // The run's scores under the card (not the card's Scores button).
            GameObject* canvas = NamedObject("PanelsCanvas");
            engine::Transform* found = canvas ? canvas->transform()->Find("Scores") : nullptr;
            if (!found) return;
            GameObject* scores = found->gameObject();
            scores->SetActive(panel.scores);
            for (const char* name : {"NewHighScore", "NewLeader"})
                if (GameObject* note = FindIn(*scores, name)) note->SetActive(panel.scores);
            SetText("Score", "Score\n184", scores);
            SetText("High", "High\n184", scores);
            SetText("Rank", "Rank\n1", scores);
        });
    }
}

TEST_P(LayoutShapes, ScoreboardProfileAndSettings) {
    Open("Scoreboard");
    Check("Scoreboard");
    // The board selector's open list lies over the screen.
    Check("Scoreboard, board list open", [] {
        if (auto* selector = engine::FindObjectOfType<engine::Dropdown>())
            if (!selector->IsExpanded()) selector->Show();
    });
    Open("Profile");
    Check("Profile");
    if (GameObject* popup = NamedObject("DeletePopup"))
        Check("Profile, delete popup", [popup] { popup->SetActive(true); });
    Open("Settings");
    CheckSliderEnds("Settings");
}

// Phone, tablet and desktop shapes in both orientations; the smallest of each
// with large text; and the odd ones: a tall phone (20:9, narrower than the
// canvas's reference width), the same turned (lower than it), a square window.
const Shape kShapes[] = {
    {360, 640},
    {450, 800},
    {1080, 1920},
    {640, 360},
    {1000, 560},
    {1920, 1080},
    {360, 640, kit::TextScale::kLarge},
    {640, 360, kit::TextScale::kLarge},
    {720, 1600},
    {2400, 1080},
    {600, 600},
};

INSTANTIATE_TEST_SUITE_P(Windows, LayoutShapes, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                             std::string name = "W" + ShapeName(info.param);
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

}  // namespace

}  // namespace Korvane::Cryptsum::testing
