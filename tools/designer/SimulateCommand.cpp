/*
 * Plays a level many times with the bot and condenses the scores into win counts, percentiles and
 * suggested star thresholds. Run checks the level and prepares the player stores, then calls
 * PlayRun with consecutive seeds; PlayRun builds a fresh engine and scene for each room and stops
 * at the first one not won. Scores that count are collected, sorted and passed to the percentile
 * helpers, which rely on that sorting and on there being at least one score.
 */
#include "SimulateCommand.h"

#include <algorithm>
#include <chrono>
#include <cmath>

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
#include "questions/SumsTemplate.h"
#include "scenes/GameScene.h"

namespace Korvane::Cryptsum {

// Run relies on the ranges checked here: at least one run, for instance, keeps the win rate's
// division valid.
CLI::App* SimulateCommand::Register(CLI::App& app) {
    CLI::App* sub = app.add_subcommand(
        "simulate", "Let the bot play whole runs of a level, for star thresholds");
    sub->add_option("--level", level_, "Level asset name, e.g. Adventure_1")->required();
    sub->add_option("--runs", runs_, "How many runs to play")
        ->required()
        ->check(CLI::Range(1, 100000));
    sub->add_option("--digit-delay", digitDelay_, "Real seconds the bot takes per digit")
        ->check(CLI::NonNegativeNumber);
    sub->add_option("--error-rate", errorRate_, "Chance that a typed digit is wrong")
        ->check(CLI::Range(0.0, 1.0));
    sub->add_option("--seed", seed_, "Seed of the first run; run i plays with seed + i");
    sub->add_option("--max-seconds", maxSeconds_, "Seconds of play after which a room stops")
        ->check(CLI::PositiveNumber);
    return sub;
}

std::int32_t SimulateCommand::Percentile(const std::vector<std::int32_t>& sorted, double q) {
    const auto n = static_cast<double>(sorted.size());
    // For ten scores and q = 0.25, ceil(2.5) gives rank 3, the element at index 2. The clamp lifts
    // q = 0 to rank 1 and needs a non-empty vector, as its upper bound would otherwise fall below
    // its lower one.
    auto rank = static_cast<std::size_t>(std::ceil(q * n));
    rank = std::clamp<std::size_t>(rank, 1, sorted.size());
    return sorted[rank - 1];
}

std::vector<std::int32_t> SimulateCommand::SuggestThresholds(
    const std::vector<std::int32_t>& sorted) {
    std::vector<std::int32_t> thresholds;
    for (double q : {0.25, 0.50, 0.75, 0.90}) {
        std::int32_t t = Percentile(sorted, q);
        // Equal percentiles are pushed apart by one: if every score is 40, the thresholds are 40,
        // 41, 42 and 43. They can therefore exceed the highest score.
        if (!thresholds.empty()) t = std::max(t, thresholds.back() + 1);
        thresholds.push_back(t);
    }
    return thresholds;
}

SimulateCommand::RunResult SimulateCommand::PlayRun(LevelSettingsData& level, std::uint64_t seed) {
    RunResult run;
    // Seeded once per run and not per room, so the draws of later rooms continue the same
    // sequence. The choice of first room below may use the first draw, which is why seeding
    // precedes it.
    GameRandom::Seed(seed);
    // The first room as the level manager draws it: no draw when there is one.
    const auto& firsts = level.FirstRoom;
    // The caller must have ruled out an empty FirstRoom list; Run does so before the first call.
    RoomData* room = firsts.size() == 1 ? firsts.front()
                                        : firsts[static_cast<std::size_t>(GameRandom::Range(
                                              0, static_cast<std::int32_t>(firsts.size())))];
    const bool adventure = level.LevelMode == LevelSettingsData::Mode::Adventure;
    // An Adventure run plays TotalRooms + 1 rooms along NextRoom; Survival plays one.
    const int rooms = adventure ? level.TotalRooms + 1 : 1;
    for (int i = 0; i < rooms; ++i) {
        if (!room) return run;  // a chain shorter than TotalRooms: lost
        // Every room is a fresh "GameScene", which forgets the recent answers.
        SumsTemplate::lastSolutions.clear();
        BattleOutcome result;
        {
            engine::Engine engine;
            engine::headless::HeadlessDriver driver(engine, {1.0 / 60.0, {450.0f, 800.0f}});
            BattleSetup::Configure(room, level.LevelMode, level.name);
            engine::SceneManager::Register(GameScene::kName, GameScene::Build);
            engine::SceneManager::LoadScene(GameScene::kName);
            engine.FlushSceneLoad();
            // Multiplying by 16 leaves space for the room index: seed 3 gives 48, 49 and so on,
            // and seed 4 starts at 64. Bot seeds of neighbouring runs stay distinct for up to 16
            // rooms a run.
            BattleBot bot(driver, BattleBot::Options{digitDelay_, errorRate_, 4,
                                                     seed * 16 + static_cast<std::uint64_t>(i)});
            result = bot.Play(maxSeconds_);
            // The manager's timer stands in for the missing result and must be read before the
            // engine of this block is destroyed.
            if (!result.finished)
                if (GameManager* manager = GameManager::Instance())
                    result.seconds = static_cast<std::int32_t>(manager->levelTimer);
        }
        // Counted before the outcome is judged, so the room that ends a run is included in
        // roomsPlayed.
        ++run.rooms;
        run.score += result.seconds;
        if (!result.finished) {
            // A room still undecided at the limit: the run is neither won nor lost. A
            // Survival run keeps the seconds it reached; an Adventure score is dropped.
            run.outcome = Outcome::Unfinished;
            if (adventure) run.score = 0;
            return run;
        }
        if (!result.won) {
            // A Survival run always ends this way, scored with the seconds survived;
            // a lost Adventure room records nothing.
            run.outcome = Outcome::Lost;
            if (adventure) run.score = 0;
            return run;
        }
        // After the final room this value is not used, so a chain may end there with an empty
        // NextRoom.
        room = room->NextRoom.empty() ? nullptr : room->NextRoom.front();
    }
    run.outcome = Outcome::Won;
    return run;
}

int SimulateCommand::Run(std::ostream& out, std::ostream& err) {
    int status = 0;
    LevelSettingsData* level = LoadDesignerLevel(level_, err, status);
    if (!level) return status;
    if (level->FirstRoom.empty()) {
        err << "level \"" << level_ << "\" has no first room\n";
        return 2;
    }

    // The seed is fixed here once and printed in the result, so a run seeded from the clock can be
    // repeated with --seed.
    const std::uint64_t seed = seed_.value_or(
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    Selvo::PlayerController::UseMemoryStores();
    // The bot has played before: no tutorial overlay.
    Selvo::PlayerController::Set("GamesPlayed", std::int32_t{100});

    // The scores the spread is taken over: the won runs of an Adventure level, and
    // for Survival the seconds survived by every run that ended.
    std::vector<std::int32_t> scores;
    int won = 0;
    int lost = 0;
    int unfinished = 0;
    std::int64_t rooms = 0;
    const bool adventure = level->LevelMode == LevelSettingsData::Mode::Adventure;
    for (int r = 0; r < runs_; ++r) {
        // With seed 100 the third run uses 102, and can be replayed alone with --seed 102 --runs
        // 1.
        RunResult run = PlayRun(*level, seed + static_cast<std::uint64_t>(r));
        rooms += run.rooms;
        switch (run.outcome) {
            case Outcome::Won:
                ++won;
                scores.push_back(run.score);
                break;
            case Outcome::Lost:
                ++lost;
                if (!adventure) scores.push_back(run.score);
                break;
            case Outcome::Unfinished:
                ++unfinished;
                break;
        }
    }
    // Percentile indexes by rank, so it gives meaningful values only on ascending scores.
    std::sort(scores.begin(), scores.end());

    nlohmann::ordered_json line;
    line["level"] = level->name;
    line["mode"] = LevelSettingsData::ModeName(level->LevelMode);
    line["runs"] = runs_;
    line["digitDelay"] = digitDelay_;
    line["errorRate"] = errorRate_;
    line["seed"] = seed;
    line["won"] = won;
    // The cast avoids integer division: 3 wins in 20 runs give 0.15. Unfinished runs stay in the
    // divisor.
    line["winRate"] = static_cast<double>(won) / runs_;
    line["lost"] = lost;
    line["unfinished"] = unfinished;
    line["roomsPlayed"] = rooms;
    // Without scores Percentile may not be called, so the same keys are written as null and the
    // output keeps its shape.
    if (scores.empty()) {
        for (const char* key : {"p10", "p25", "p50", "p75", "p90"}) line[key] = nullptr;
        line["suggested"] = nullptr;
    } else {
        line["p10"] = Percentile(scores, 0.10);
        line["p25"] = Percentile(scores, 0.25);
        line["p50"] = Percentile(scores, 0.50);
        line["p75"] = Percentile(scores, 0.75);
        line["p90"] = Percentile(scores, 0.90);
        const auto t = SuggestThresholds(scores);
        nlohmann::ordered_json suggested;
        // The four values come back in the order of the quantiles, 25th to 90th, and are matched
        // to the star names by position.
        suggested["TwoStarsScore"] = t[0];
        suggested["ThreeStarsScore"] = t[1];
        suggested["FourStarsScore"] = t[2];
        suggested["FiveStarsScore"] = t[3];
        line["suggested"] = suggested;
    }
    out << line.dump() << "\n";
    return 0;
}

}  // namespace Korvane::Cryptsum
