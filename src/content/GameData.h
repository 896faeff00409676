#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "content/DataProblem.h"
#include "content/LayoutData.h"
#include "content/LevelData.h"
#include "content/LevelSettingsData.h"
#include "content/MonsterDifficultyData.h"
#include "content/SceneryData.h"
#include "questions/OutlineColorsData.h"
#include "questions/RoomData.h"

namespace Korvane::Cryptsum {

// The authored data set of the game: rooms with their waves and monster kinds, level
// settings, scenery, outline colours, difficulty tuning, the screen layout and the three shipped
// text tables. Loaded and checked as a whole from an assets folder; a set with any problem is never
// handed out. The set owns every room, level and scenery object, and the pointers between them stay
// valid for its lifetime. The shared set lives for the whole process, and changes made to it at run
// time (the training room) last until the process ends.
class GameData {
  public:
    struct LoadResult {
        std::unique_ptr<GameData> data;  // empty when there is any problem
        std::vector<DataProblem> problems;
        bool Ok() const { return data != nullptr; }
    };

    // Files of the set, relative to the assets folder.
    static constexpr std::string_view kRoomsFile = "data/rooms.json";
    static constexpr std::string_view kLevelsFile = "data/levels.json";
    static constexpr std::string_view kSceneryFile = "data/scenery.json";
    static constexpr std::string_view kOutlineColorsFile = "data/outline_colors.json";
    static constexpr std::string_view kMonsterDifficultyFile = "data/monster_difficulty.json";
    static constexpr std::string_view kLayoutFile = "data/layout.json";
    static constexpr std::string_view kRankNamesFile = "tables/rank_names.json";
    static constexpr std::string_view kSurvivalLevelsFile = "tables/survival_levels.json";
    static constexpr std::string_view kAdventureLevelsFile = "tables/adventure_levels.json";

    // Reads and checks every asset under assetsDir, reporting every problem found.
    static LoadResult Load(const std::filesystem::path& assetsDir);

    // Loads the process-wide set once; later calls change nothing and report whether
    // the set is there. problems (optional) receives what the first call found.
    static bool LoadShared(const std::filesystem::path& assetsDir,
                           std::vector<DataProblem>* problems = nullptr);
    // The process-wide set, or nothing before a successful LoadShared.
    static GameData* Shared();
    // Replaces the process-wide set (tests and tools that build their own).
    static void SetShared(std::unique_ptr<GameData> data);

    RoomData* FindRoom(std::string_view name) const;
    LevelSettingsData* FindLevel(std::string_view name) const;
    SceneryData* FindScenery(std::string_view name) const;

    const std::vector<std::unique_ptr<RoomData>>& Rooms() const { return rooms_; }
    const std::vector<std::unique_ptr<LevelSettingsData>>& Levels() const { return levels_; }
    const std::vector<std::unique_ptr<SceneryData>>& Sceneries() const { return sceneries_; }
    OutlineColorsData& OutlineColors() { return outlineColors_; }
    MonsterDifficultyData& MonsterDifficulty() { return monsterDifficulty_; }
    // The screens' and the corridor's tunable measures.
    const LayoutData& Layout() const { return layout_; }

    // The three shipped text tables as their JSON text, for the code that fills the
    // rank and level dictionaries from them.
    const std::string& RankNamesText() const { return rankNamesText_; }
    const std::string& SurvivalLevelsText() const { return survivalLevelsText_; }
    const std::string& AdventureLevelsText() const { return adventureLevelsText_; }

    // The level tables' rows in file order.
    const std::vector<LevelData>& SurvivalLevels() const { return survivalLevels_; }
    const std::vector<LevelData>& AdventureLevels() const { return adventureLevels_; }

  private:
    friend class GameDataLoader;

    std::vector<std::unique_ptr<RoomData>> rooms_;
    std::vector<std::unique_ptr<LevelSettingsData>> levels_;
    std::vector<std::unique_ptr<SceneryData>> sceneries_;
    OutlineColorsData outlineColors_;
    MonsterDifficultyData monsterDifficulty_;
    LayoutData layout_;
    std::string rankNamesText_;
    std::string survivalLevelsText_;
    std::string adventureLevelsText_;
    std::vector<LevelData> survivalLevels_;
    std::vector<LevelData> adventureLevels_;
};

}  // namespace Korvane::Cryptsum
