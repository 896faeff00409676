/*
 * Checks how settings are stored and read back by kind, and that the passcode takes a path of its
 * own. Each test gives PlayerController two in-memory stores, then works through its static
 * methods and looks into the stores directly to see where a value ended up. Ordinary keys go to
 * the preference store, while the passcode goes to the credential store, and an old plain copy is
 * moved there on reading.
 */
#include <gtest/gtest.h>

#include "engine/PreferenceStore.h"
#include "framework/core/PlayerController.h"

namespace Korvane::Selvo {
namespace {

class SelvoPreferences : public testing::Test {
  protected:
    void SetUp() override { PlayerController::UseStores(prefs, secrets); }
    // The stores belong to the fixture, so the static class must let go of them before they are
    // destroyed.
    void TearDown() override { PlayerController::UseMemoryStores(); }
    engine::MemoryPreferenceStore prefs;
    engine::MemoryCredentialStore secrets;
};

TEST_F(SelvoPreferences, FreshInstallReadsAsNothingStored) {
    EXPECT_EQ(PlayerController::GetPref("username"), "");
    EXPECT_EQ(PlayerController::GetPref("passcode"), "");
    // A missing number reads as 0, the same as a stored 0; HasKey is what tells the two apart.
    EXPECT_EQ(PlayerController::GetInt("LevelsUnlocked"), 0);
    EXPECT_EQ(PlayerController::GetFloat("MasterVolume"), 0.0f);
    EXPECT_FALSE(PlayerController::GetObj("locationStatus"));
    EXPECT_FALSE(PlayerController::HasKey("TutorialComplete"));
}

TEST_F(SelvoPreferences, ValuesReadBackByKind) {
    PlayerController::Set("username", "Bob");
    PlayerController::Set("LevelsUnlocked", 4);
    PlayerController::Set("MasterVolume", 0.25f);
    EXPECT_EQ(PlayerController::GetPref("username"), "Bob");
    EXPECT_EQ(PlayerController::GetInt("LevelsUnlocked"), 4);
    // Exact comparison works because 0.25 has an exact binary form.
    EXPECT_EQ(PlayerController::GetFloat("MasterVolume"), 0.25f);
    EXPECT_TRUE(PlayerController::HasKey("LevelsUnlocked"));
}

TEST_F(SelvoPreferences, GetObjGivesOnlyObjects) {
    struct Case {
        const char* text;
        bool object;
    } cases[] = {{"", false},
                 {"[1,2]", false},
                 {"\"text\"", false},
                 {"{broken", false},
                 {"3", false},
                 {"{}", true},
                 {R"({"s1":{"stars":2}})", true}};
    for (const auto& c : cases) {
        // Each case overwrites the same key. Text that is broken or is no JSON object gives an
        // empty result instead of an exception, while "{}" still counts as an object.
        PlayerController::Set("locationStatus", c.text);
        auto obj = PlayerController::GetObj("locationStatus");
        EXPECT_EQ(obj.has_value(), c.object) << c.text;
        if (obj) {
            // The ordered JSON type keeps members in their written order, so comparing the dumps
            // checks order as well as content.
            EXPECT_EQ(obj->dump(), nlohmann::ordered_json::parse(c.text).dump());
        }
    }
}

TEST_F(SelvoPreferences, PasscodeLivesOnlyInTheCredentialStore) {
    PlayerController::Set("passcode", "pc-1");
    EXPECT_EQ(secrets.Get("passcode"), "pc-1");
    EXPECT_FALSE(prefs.HasKey("passcode"));
    EXPECT_EQ(PlayerController::GetPref("passcode"), "pc-1");
    EXPECT_TRUE(PlayerController::HasKey("passcode"));
}

TEST_F(SelvoPreferences, OldPlainPasscodeMovesToTheCredentialStore) {
    prefs.SetString("passcode", "old-pc");  // written by an earlier version
    // This read does the move: it returns the old value, stores it as a credential and erases the
    // plain copy.
    EXPECT_EQ(PlayerController::GetPref("passcode"), "old-pc");
    EXPECT_EQ(secrets.Get("passcode"), "old-pc");
    EXPECT_FALSE(prefs.HasKey("passcode"));
    // The plain copy is gone by now, so this second read is answered by the credential store.
    EXPECT_EQ(PlayerController::GetPref("passcode"), "old-pc");

    // A stored credential wins, and writing it leaves no plain copy behind.
    prefs.SetString("passcode", "stale");
    EXPECT_EQ(PlayerController::GetPref("passcode"), "old-pc");
    // Writing even an empty passcode removes the plain "stale" copy; otherwise the next read could
    // bring it back.
    PlayerController::Set("passcode", "");
    EXPECT_FALSE(prefs.HasKey("passcode"));
    EXPECT_EQ(PlayerController::GetPref("passcode"), "");
}

TEST_F(SelvoPreferences, DeleteAllErasesTheCredentialToo) {
    PlayerController::Set("username", "Bob");
    PlayerController::Set("passcode", "pc-1");
    // Written straight into the store under a foreign key, to show that DeleteAll removes the
    // passcode and does not empty the whole credential store.
    secrets.Set("other", "kept");
    PlayerController::DeleteAll();
    EXPECT_EQ(PlayerController::GetPref("username"), "");
    EXPECT_EQ(PlayerController::GetPref("passcode"), "");
    EXPECT_FALSE(secrets.Get("passcode"));
    EXPECT_EQ(secrets.Get("other"), "kept");
}

}  // namespace
}  // namespace Korvane::Selvo
