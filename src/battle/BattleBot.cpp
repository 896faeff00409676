/*
 * Plays a battle through the headless driver by tapping the screen. Play repeats Act until the
 * room finishes or the time is used up, and each Act makes one move: it taps a monster, types a
 * digit or lets a frame pass. TapPoint finds where a monster can be picked and NextKey works out
 * the digit to type from the monster's current shield and the digits already entered. The bot
 * keeps no record of the battle, reading the game's state again for each move.
 */
#include "battle/BattleBot.h"

#include <algorithm>
#include <string>
#include <vector>

#include "battle/BaseMonster.h"
#include "battle/BattleKeyboard.h"
#include "battle/GameManager.h"
#include "battle/Shield.h"
#include "engine/BoxCollider.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/EventSystem.h"
#include "engine/Physics.h"
#include "engine/RectTransform.h"
#include "engine/SceneManager.h"
#include "platform/headless/HeadlessDriver.h"

namespace Korvane::Cryptsum {

BattleBot::BattleBot(engine::headless::HeadlessDriver& driver, Options options)
    : driver_(driver), options_(options), random_(options.seed) {}

// Corners 0 and 2 lie on a diagonal, so their average is the centre: (100, 50) and (180, 90) give
// (140, 70). The canvases are updated first so that the corners match the current layout.
glm::vec2 BattleBot::ScreenCenter(const engine::RectTransform& element) {
    engine::Canvas::ForceUpdateCanvases();
    auto corners = element.GetWorldCorners();
    return (corners[0] + corners[2]) * 0.5f;
}

// Tests up to 18 points of the pick box and returns the first that really reaches this monster. A
// monster without a box collider is tried with a default box 2 high and 1 wide.
std::optional<glm::vec2> BattleBot::TapPoint(const BaseMonster& monster) {
    engine::Camera* camera = engine::Camera::main();
    const engine::GameObject* object = monster.gameObject();
    if (!camera || !object->activeInHierarchy()) return std::nullopt;
    engine::Canvas::ForceUpdateCanvases();
    glm::vec3 center{0.0f, 1.0f, 0.0f};
    glm::vec3 size{1.0f, 2.0f, 1.0f};
    if (auto* box = object->GetComponent<engine::BoxCollider>()) {
        center = box->center();
        size = box->size();
    }
    const glm::vec2 screen = engine::Engine::Get().screenSize();
    // From the middle of the box outward, upper half first (the lower half of a
    // near monster sits behind the keyboard).
    for (float fy : {0.0f, 0.2f, 0.35f, 0.45f, -0.2f, -0.35f}) {
        for (float fx : {0.0f, -0.3f, 0.3f}) {
            glm::vec3 local = center + glm::vec3(fx * size.x, fy * size.y, 0.0f);
            glm::vec3 world = monster.transform()->TransformPoint(local);
            glm::vec3 p = camera->WorldToScreenPoint(world);
            // A depth of zero or less is behind the camera, where the screen position means
            // nothing.
            if (p.z <= 0.0f || p.x < 0.0f || p.y < 0.0f || p.x >= screen.x || p.y >= screen.y)
                continue;
            glm::vec2 point{p.x, p.y};
            if (engine::EventSystem::Raycast(point)) continue;
            engine::RaycastHit hit;
            if (!engine::Physics::Raycast(camera->ScreenPointToRay(point), hit, 100.0f,
                                          engine::LayerMask::Of(BaseMonster::kMonsterLayer)))
                continue;
            // If another monster is hit first, a tap here would pick that one, so the search goes
            // on.
            if (hit.gameObject() == object) return point;
        }
    }
    return std::nullopt;
}

// Steps at least one frame, so that even a digitDelay of 0 moves time forward and Play can reach
// its end.
void BattleBot::StepSeconds(double seconds) {
    driver_.StepSeconds(std::max(seconds, driver_.timeStep()));
}

// The limit counts from the time already stepped, so Play can be called again to continue. It is
// tested between moves, and the last move may run slightly past it.
BattleOutcome BattleBot::Play(double maxSeconds) {
    const double end = driver_.secondsStepped() + maxSeconds;
    while (driver_.secondsStepped() < end && !BattleSetup::Outcome().finished) Act();
    return BattleSetup::Outcome();
}

// Each path through here steps the driver at least once; without that, the loop in Play could spin
// forever.
void BattleBot::Act() {
    GameManager* manager = GameManager::Instance();
    if (!manager || !GameManager::GameStarted) {
        driver_.StepFrame();
        return;
    }
    auto alive = [](const BaseMonster* m) {
        return m && m->gameObject()->activeInHierarchy() && !m->defeated && !m->reachTarget &&
               m->gameObject()->layer() == BaseMonster::kMonsterLayer;
    };

    // Once the manager locks the selection, only typing is left.
    if (!manager->lockMultipleSelection) {
        // Select: the monsters nearest the finish first, up to the limit.
        std::vector<BaseMonster*> candidates;
        for (BaseMonster* m : engine::FindObjectsOfType<BaseMonster>()) {
            bool selected = std::any_of(
                manager->multipleMonstersList.begin(), manager->multipleMonstersList.end(),
                [m](const engine::Ref<BaseMonster>& s) { return s.get() == m; });
            if (alive(m) && !selected) candidates.push_back(m);
        }
        std::sort(candidates.begin(), candidates.end(), [](BaseMonster* a, BaseMonster* b) {
            return a->transform()->position().z < b->transform()->position().z;
        });
        const int selectedCount = static_cast<int>(manager->multipleMonstersList.size());
        // The stricter limit wins: maxSelect 4 with 3 allowed by the manager stops at 3. Hidden
        // monsters are passed over for the next nearest, and if none can be tapped the bot types
        // for those it already has.
        if (selectedCount < std::min(options_.maxSelect, manager->maxMonstersSelectables)) {
            for (BaseMonster* m : candidates) {
                if (auto point = TapPoint(*m)) {
                    driver_.Tap(*point);
                    driver_.StepFrames(2);
                    return;
                }
            }
        }
        if (selectedCount == 0) {
            driver_.StepFrame();
            return;
        }
    }

    // Type for the monster whose question is highlighted.
    engine::Button* key = NextKey(options_.errorRate, random_);
    if (!key) {
        driver_.StepFrame();
        return;
    }
    driver_.Tap(ScreenCenter(*key->GetComponent<engine::RectTransform>()));
    StepSeconds(options_.digitDelay);
}

engine::Button* BattleBot::NextKey(double errorRate, std::mt19937_64& random) {
    GameManager* manager = GameManager::Instance();
    if (!manager) return nullptr;
    BaseMonster* active = nullptr;
    for (auto& m : manager->multipleMonstersList)
        if (m && m->currentShield() && m->currentShield()->IsActive) active = m.get();
    auto* keyboard = engine::FindObjectOfType<BattleKeyboard>();
    if (!active || !keyboard) return nullptr;
    const std::string answer = std::to_string(active->currentShield()->CurrentValue());
    size_t typed = active->lastDigitsLists.size();
    // A full list means that the last attempt was wrong, and the monster will clear it on the next
    // digit, so typing restarts. For the answer 42, a typed 4 leads to 2, while 4 and 7 lead back
    // to 4.
    if (typed >= answer.size()) typed = 0;
    std::int32_t digit = answer[typed] - '0';
    // Adds 1 to 9 modulo 10, which can never give the right digit again: 7 with a remainder of 5
    // becomes 13, so 3. At an error rate of 0 nothing is drawn from the random source.
    if (errorRate > 0.0 && std::uniform_real_distribution<double>(0.0, 1.0)(random) < errorRate)
        digit = (digit + 1 + static_cast<std::int32_t>(random() % 9)) % 10;
    engine::Button* key = keyboard->Key(digit);
    return key && key->gameObject()->activeInHierarchy() ? key : nullptr;
}

}  // namespace Korvane::Cryptsum
