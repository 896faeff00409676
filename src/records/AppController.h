#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "content/LevelData.h"
#include "engine/Prefab.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "framework/api/APIController.h"
#include "framework/core/BaseMonoController.h"
#include "framework/data/LevelRecordData.h"
#include "framework/util/OrderedMap.h"
#include "framework/web/WebController.h"
#include "records/PlayerRankData.h"

namespace Korvane::Cryptsum {

class Player;

// Keeper of the game's reference tables (rank names, Survival and Adventure
// levels, loaded once per process from the shipped text tables) and of the
// leaderboards fetched from the server. Its tables, boards and flags are
// class-wide and live for the whole process; the first controller lives for the
// whole run, and copies in scenes loaded later remove themselves on waking.
//
// A board fetch is started by its caller (the level manager, the scoreboard, the
// profile screens) and not awaited: the caller waits for the kind's fetched flag
// and then reads the board. Every map iterates in insertion order; a board maps
// the 1-based position to its row.
class AppController : public Korvane::Selvo::BaseMonoController {
  public:
    using Board = Korvane::Selvo::OrderedMap<std::int32_t, LevelRecordData>;
    using Boards = Korvane::Selvo::OrderedMap<std::int32_t, Board>;
    using LevelTable = Korvane::Selvo::OrderedMap<std::int32_t, LevelData>;
    using Templates = Korvane::Selvo::OrderedMap<std::string, engine::Prefab>;

    // The three shipped tables are loaded.
    static inline bool IsLoaded = false;
    // Set once the API session is open; the profile then carries its name.
    static inline bool IsInitialized = false;
    // One flag per kind of board (not per id): cleared when a fetch of the kind
    // starts, set when a fetch of the kind has stored its rows.
    static inline bool IsSurvivalFetched = false;
    static inline bool IsAdventureFetched = false;
    static inline bool IsAllFetched = false;
    static inline bool IsEventFetched = false;

    static inline Korvane::Selvo::OrderedMap<std::int32_t, PlayerRankData> PlayerRankDict;
    static inline LevelTable SurvivalDict;
    static inline LevelTable AdventureDict;
    static inline Boards SurvivalRecordDict;
    static inline Boards AdventureRecordDict;
    static inline Board AllRecordDict;
    static inline Boards EventRecordDict;

    // Display templates by name ("performanceDisplay", "scoreboardEntry"), made
    // anew when a controller starts.
    static inline Templates TemplateRegistry;
    // The registered template, or nothing.
    static const engine::Prefab* FindTemplate(const std::string& name);

    // The rank record under the id, or an empty one (id 0, no name).
    static PlayerRankData FindRank(std::int32_t rankId);

    // Back to launch state: flags down, tables, boards and templates empty
    // (tests, and a program that starts over).
    static void ResetClassState();

    // Found at start: the player profile in the scene, the issuer and the API
    // client on this controller's own object (or anywhere, when not there).
    engine::Ref<Player> _player;
    engine::Ref<Korvane::Selvo::WebController> _webController;
    engine::Ref<Korvane::Selvo::APIController> _apiController;

    // The shipped tables' JSON texts, set in the scene; an empty one is taken
    // from the shared game data when that is loaded.
    std::string _playerRankData;
    std::string _survivalData;
    std::string _adventureData;

    // The performance card and the scoreboard row, set in the scene.
    std::optional<engine::Prefab> _performanceDisplay;
    std::optional<engine::Prefab> _scoreboardEntry;

    // Fills the rank and level tables from the three texts, once per process.
    void LoadData();

    engine::Routine FetchSurvivalRecords(std::int32_t survivalId);
    engine::Routine FetchAdventureRecords(std::int32_t adventureId);
    engine::Routine FetchAllRecords();
    engine::Routine FetchEventRecords(std::int32_t eventId);

  protected:
    void Awake() override;
    void Start() override;

  private:
    enum class Kind { Survival, Adventure, All, Event };

    engine::Routine Initialize();
    engine::Routine FetchBoard(Kind kind, std::int32_t id);
    Player* FindPlayer();
};

}  // namespace Korvane::Cryptsum
