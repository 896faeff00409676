/*
 * Lists the leaderboard row's fields under the JSON member names that fill them.
 */
#include "framework/data/LevelRecordData.h"

void LevelRecordData::MapProperties(Korvane::Selvo::PropertyList& properties) {
    properties("Rank", Rank)("Id", Id)("AppUserId", AppUserId)("Username", Username)(
        "Score", Score)("Time", Time)("TimeUpdated", TimeUpdated)("Country", Country);
}
