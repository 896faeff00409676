#pragma once

#include <vector>

#include "content/LayoutData.h"
#include "content/SceneryData.h"
#include "engine/Prefab.h"
#include "engine/Ref.h"
#include "questions/OutlineColorsData.h"

namespace engine {
class Animator;
class CanvasGroup;
class GameObject;
class Image;
class Text;
class Transform;
}  // namespace engine
class InterfaceKeyboardAnimation;
class Tutorial;
class UILightningVFX;

// The builders of the battle scene ("GameScene"), each making one part and
// returning what the wiring needs of it. GameScene::Build calls them in this
// order, which is the order of the scene's objects, and wires the parts together.
namespace Korvane::Cryptsum {

namespace battle_scene {

// What every builder may read: the question colours, the scenery of the level
// (none without a data set) and the layout measures.
struct BattleInputs {
    const OutlineColorsData* colours = nullptr;
    const SceneryData* scenery = nullptr;
    const LayoutData* layout = nullptr;
};

struct WorldParts {
    engine::GameObject* camera = nullptr;
    engine::Animator* flashlightAnimator = nullptr;
};
// The mummy: body and outline materials, animations, a pick box, glowing eyes and
// the dissolve particles. Built fresh for every pooled object.
engine::Prefab MummyPrefab(const OutlineColorsData* colours);

// The fog and ambient light, the camera at the player's end and its flashlight.
WorldParts BuildWorld(const BattleInputs& in);

struct CorridorParts {
    engine::Animator* doorAnimator = nullptr;
    engine::GameObject* doorLight = nullptr;
};
// Floor, roof, walls, the end wall with its door and the light behind the door.
CorridorParts BuildCorridor(const BattleInputs& in);
// The scenery's props and their lights down both walls and either side of the
// door: torches, braziers, crystals, friezes or skull niches, as it is dressed.
void BuildTorches(const BattleInputs& in);

struct EffectParts {
    engine::GameObject* monstersParent = nullptr;
    UILightningVFX* lightning = nullptr;
};
// The monsters' parent, the lightning effect and the shockwave pool.
EffectParts BuildEffects(const BattleInputs& in);

struct HudParts {
    engine::GameObject* canvas = nullptr;
    engine::Image* tint = nullptr;
    engine::Text* levelName = nullptr;
    engine::Text* room = nullptr;  // "Room 2 / 3"
    engine::Text* timer = nullptr;
};
// The event system, the play interface's canvas, the danger frame and the header.
HudParts BuildHud(const BattleInputs& in);
// The row of four question cards under the header, with the shield list.
void BuildQuestionRow(engine::Transform* ui, const BattleInputs& in);

struct KeyboardParts {
    engine::Image* panel = nullptr;
    std::vector<engine::Ref<InterfaceKeyboardAnimation>> animations;
};
// The answer keyboard over the bottom of the screen.
KeyboardParts BuildKeyboard(engine::Transform* ui, const BattleInputs& in);

struct BannerParts {
    engine::CanvasGroup* wave = nullptr;
    engine::Text* countdown = nullptr;
    engine::Image* suddenDeath = nullptr;
    engine::Text* suddenDeathText = nullptr;
};
// The wave banner, the start countdown and the sudden-death banner.
BannerParts BuildBanners(engine::Transform* ui, const BattleInputs& in);

// The first-play tutorial's overlay, pointing at monsters under monstersParent.
Tutorial* BuildTutorial(engine::GameObject* monstersParent);

struct EndPanelParts {
    engine::GameObject* gameOver = nullptr;
    engine::GameObject* gameWin = nullptr;
    engine::GameObject* pause = nullptr;
    engine::Text* score = nullptr;
    engine::Text* high = nullptr;
    engine::Text* rank = nullptr;
    engine::GameObject* newHigh = nullptr;
    engine::GameObject* newLeader = nullptr;
    // The room's figures on each end panel: seconds, right, wrong, beaten.
    struct RoomStats {
        engine::Text* seconds = nullptr;
        engine::Text* right = nullptr;
        engine::Text* wrong = nullptr;
        engine::Text* beaten = nullptr;
    };
    std::vector<RoomStats> roomStats;
    std::vector<engine::Text*> stars;  // the level's five stars, on the score line
};
// The game-over, room-cleared and pause popups with the shared score line.
EndPanelParts BuildEndPanels();

}  // namespace battle_scene
}  // namespace Korvane::Cryptsum
