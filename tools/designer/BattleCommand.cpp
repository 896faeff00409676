/*
 * Plays a single room with the bot on a headless engine and reports the result as JSON. Run
 * resolves the level and walks to the room first, then seeds the random source and prepares the
 * player stores, and after that builds the engine, the driver and the scene. The order matters,
 * since the scene is configured from the room before it is loaded and the bot needs it loaded
 * before playing.
 */
#include "BattleCommand.h"

#include <memory>

#include <nlohmann/json.hpp>

#include "DesignerData.h"
#include "battle/BattleBot.h"
#include "battle/BattleSetup.h"
#include "battle/GameManager.h"
#include "content/AssetPaths.h"
#include "content/GameData.h"
#include "engine/Engine.h"
#include "engine/SceneManager.h"
#include "framework/core/PlayerController.h"
#include "platform/headless/HeadlessDriver.h"
#include "questions/GameRandom.h"
#include "scenes/GameScene.h"

namespace Korvane::Cryptsum {

// The options are bound to the members, so this object must outlive the parse, and Run sees the
// defaults for whatever was not given.
CLI::App* BattleCommand::Register(CLI::App& app) {
    CLI::App* sub = app.add_subcommand("battle", "Let the bot play one room of a level");
    sub->add_option("--level", level_, "Level asset name, e.g. Adventure_1")->required();
    sub->add_option("--room", room_, "Room of the level, 1 = its first room")
        ->check(CLI::PositiveNumber);
    sub->add_option("--digit-delay", digitDelay_, "Real seconds the bot takes per digit")
        ->check(CLI::NonNegativeNumber);
    sub->add_option("--error-rate", errorRate_, "Chance that a typed digit is wrong")
        ->check(CLI::Range(0.0, 1.0));
    sub->add_option("--seed", seed_, "Seed of the game's random draws");
    sub->add_option("--max-seconds", maxSeconds_, "Seconds of play after which the run stops")
        ->check(CLI::PositiveNumber);
    return sub;
}

int BattleCommand::Run(std::ostream& out, std::ostream& err) {
    int status = 0;
    LevelSettingsData* level = LoadDesignerLevel(level_, err, status);
    if (!level) return status;
    // Follows the first entry of each NextRoom list: room 3 is FirstRoom's front, then two steps
    // on. Running out of rooms leaves null, which is reported below with status 2.
    RoomData* room = level->FirstRoom.empty() ? nullptr : level->FirstRoom.front();
    for (int i = 1; i < room_ && room; ++i)
        room = room->NextRoom.empty() ? nullptr : room->NextRoom.front();
    if (!room) {
        err << "level \"" << level_ << "\" has no room " << room_ << "\n";
        return 2;
    }

    if (seed_)
        GameRandom::Seed(*seed_);
    else
        GameRandom::SeedFromClock();
    Selvo::PlayerController::UseMemoryStores();
    // The bot has played before: no tutorial overlay.
    Selvo::PlayerController::Set("GamesPlayed", std::int32_t{100});

    BattleOutcome result;
    {
        engine::Engine engine;
        // The default phone-shaped window, so taps land where a player's would.
        engine::headless::HeadlessDriver driver(engine, {1.0 / 60.0, {450.0f, 800.0f}});
        BattleSetup::Configure(room, level->LevelMode, level->name);
        engine::SceneManager::Register(GameScene::kName, GameScene::Build);
        engine::SceneManager::LoadScene(GameScene::kName);
        engine.FlushSceneLoad();
        // Without --seed the bot's own seed is 1, while the game's draws were seeded from the
        // clock.
        BattleBot bot(driver, BattleBot::Options{digitDelay_, errorRate_, 4, seed_.value_or(1)});
        result = bot.Play(maxSeconds_);
        // An unfinished result takes its time from the manager's timer, cut to whole seconds (12.9
        // becomes 12). This is done inside the block, while the engine still exists.
        if (!result.finished)
            if (GameManager* manager = GameManager::Instance())
                result.seconds = static_cast<std::int32_t>(manager->levelTimer);
    }

    nlohmann::ordered_json line;
    line["outcome"] = !result.finished ? "unfinished" : (result.won ? "won" : "lost");
    line["seconds"] = result.seconds;
    line["spawned"] = result.spawned;
    line["killed"] = result.killed;
    line["shields"] = result.shields;
    line["wrong"] = result.wrong;
    line["suddenDeaths"] = result.suddenDeaths;
    out << line.dump() << "\n";
    // A lost or unfinished room is still a successful run of the tool; the outcome is in the JSON.
    return 0;
}

}  // namespace Korvane::Cryptsum
