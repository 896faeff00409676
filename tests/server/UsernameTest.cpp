// ChangeUsername: the name rules, their error texts and uniqueness.

#include <atomic>
#include <thread>
#include <vector>

#include "ServerFixture.h"
#include "server/tasks/UsernameRules.h"

namespace Korvane::Cryptsum::Server::Testing {
namespace {

TEST(UsernameRulesTest, Cases) {
    const std::string kOnly = "Username may contain only letters, digits, spaces and _ - . & ' ! ?";
    const std::string kSpoof = "Username mixes scripts or digits that look alike";
    struct Case {
        std::string name;
        bool ok;
        std::string error;
    };
    const Case cases[] = {
        {"Ann", true, ""},
        {"Tom & Jerry", true, ""},
        {"O'Neil-2.0_!?", true, ""},
        {"Zoë Ünal", true, ""},
        {"日本語の名前", true, ""},
        {"12345678901234567890", true, ""},
        {"", false, "Username is required"},
        {"Al", false, "Username must be 3 to 20 characters long"},
        {"123456789012345678901", false, "Username must be 3 to 20 characters long"},
        {" Ann", false, "Username cannot begin or end with a space"},
        {"Ann ", false, "Username cannot begin or end with a space"},
        {"An  n", false, "Username cannot contain two spaces in a row"},
        {"Say \"hi\"", false,
         "Username may contain only letters, digits, spaces and _ - . & ' ! ?"},
        {"back\\slash", false,
         "Username may contain only letters, digits, spaces and _ - . & ' ! ?"},
        {"<b>bold</b>", false,
         "Username may contain only letters, digits, spaces and _ - . & ' ! ?"},
        {"tab\there", false, "Username may contain only letters, digits, spaces and _ - . & ' ! ?"},
        {"zero\u200bwidth", false,
         "Username may contain only letters, digits, spaces and _ - . & ' ! ?"},
        {"bad\xff\xfe", false, "Username is not valid text"},
        {"over\xc0\xaflong", false, "Username is not valid text"},
        // Unicode's own data: letters with their accents in any one script,
        // composed or not.
        {"E\u0301mile", true, ""},
        {"Ольга", true, ""},
        {"عمر خالد", true, ""},
        {"Ann ٣", true, ""},
        // Characters that show nothing, and marks with no letter to carry them.
        {"ab\u061Ccd", false, kOnly},
        {"ab\u180Ecd", false, kOnly},
        {"ab\u3164cd", false, kOnly},
        {"\u115F\u115F\u115F", false, kOnly},
        {"ab\u034Fcd", false, kOnly},
        {"Ann\U000E0041", false, kOnly},
        {"\U000E0041\U000E0042\U000E0043", false, kOnly},
        {"\u0301\u0301\u0301", false, kOnly},
        {"a\u0301\u0302\u0303b", false, kOnly},
        {"tab \u0301x", false, kOnly},
        {"heart \u2764", false, kOnly},
        // Mixed scripts whose letters pass for each other, and mixed digits.
        {"P\u0430ypal", false, kSpoof},
        {"\u03BFmega Ann", false, kSpoof},
        {"12\u0663", false, kSpoof},
    };
    for (const Case& c : cases) {
        std::string error = UsernameRules::Check(c.name);
        EXPECT_EQ(error.empty(), c.ok) << c.name << ": " << error;
        if (!c.ok) {
            EXPECT_EQ(error, c.error) << c.name;
        }
    }
}

// Two names pass for each other when either skeleton is equal.
bool LookAlike(const std::string& a, const std::string& b) {
    const UsernameRules::Skeletons x = UsernameRules::LookAlike(a);
    const UsernameRules::Skeletons y = UsernameRules::LookAlike(b);
    return (!x.skeleton.empty() && x.skeleton == y.skeleton) ||
           (!x.foldedSkeleton.empty() && x.foldedSkeleton == y.foldedSkeleton);
}

TEST(UsernameRulesTest, LookAlikes) {
    struct Case {
        std::string a;
        std::string b;
        bool alike;
    };
    const Case cases[] = {
        {"paypal", "paypaI", true},       // capital I for small l
        {"paypal", "PAYPAI", true},       // and in capitals
        {"g00gle", "Google", true},       // zeros for o
        {"Cryptsum", "Cryptsurn", true},  // r n for m
        {"Ann1", "Annl", true},           // one for l
        {"coco", "сосо", true},           // all Cyrillic
        {"Ольга", "ОЛЬГА", true},         // Cyrillic case
        {"Zoë", "ZOË", true},             // case beyond ASCII
        {"Émile", "Émile", true},         // composed or not
        {"Straße", "STRASSE", true},      // full case folding
        {"paypal", "paypa", false},
        {"Zoë", "Zoe", false},  // an accent is a different name
        {"Ann", "Anne", false},
        {"WiseDragon2648", "WiseDragon2649", false},
    };
    for (const Case& c : cases) EXPECT_EQ(LookAlike(c.a, c.b), c.alike) << c.a << " / " << c.b;
}

using UsernameTest = ServerFixture;

TEST_F(UsernameTest, LookAlikesOfAnotherPlayersNameAreTaken) {
    TestClient first(port_), second(port_), third(port_);
    first.NewUser();
    second.NewUser();
    third.NewUser();
    ASSERT_TRUE(first.Call("&task=ChangeUsername&Username=paypal").success);
    ASSERT_TRUE(
        second.Call("&task=ChangeUsername&Username=" + Encode("\u0441\u043e\u0441\u043e")).success);
    for (const std::string name : {"paypaI", "PAYPAL", "PayPa1", "coco", "COCO"}) {
        EXPECT_EQ(third.Call("&task=ChangeUsername&Username=" + Encode(name)).error,
                  "Username is already taken")
            << name;
    }
    // One's own look-alike is no one else's: the rename goes through, and the
    // old look stays held under the new name.
    Answer own = first.Call("&task=ChangeUsername&Username=paypaI");
    ASSERT_TRUE(own.success) << own.error;
    EXPECT_TRUE(second.Call("&task=ChangeUsername&Username=COCO").success);
    EXPECT_EQ(third.Call("&task=ChangeUsername&Username=paypal").error,
              "Username is already taken");
    // A name given up is free again.
    ASSERT_TRUE(first.Call("&task=ChangeUsername&Username=Goblin%20King").success);
    EXPECT_TRUE(third.Call("&task=ChangeUsername&Username=PayPal").success);
}

TEST_F(UsernameTest, RacingRenamesToLookAlikesLeaveOneWinner) {
    constexpr int kRacers = 4;
    std::vector<std::unique_ptr<TestClient>> clients;
    for (int i = 0; i < kRacers; ++i) {
        clients.push_back(std::make_unique<TestClient>(port_));
        clients.back()->NewUser();
    }
    const std::vector<std::string> names = {"Rainbow", "RAINBOW", "RainBow", "Rainb0w"};
    for (int round = 0; round < 10; ++round) {
        const std::string suffix = std::string(1, static_cast<char>('a' + round));
        std::atomic<int> winners = 0;
        std::atomic<int> taken = 0;
        std::vector<std::thread> threads;
        for (int i = 0; i < kRacers; ++i) {
            threads.emplace_back([&, i] {
                Answer a = clients[static_cast<std::size_t>(i)]->Call(
                    "&task=ChangeUsername&Username=" + names[static_cast<std::size_t>(i)] + suffix);
                if (a.success) ++winners;
                if (a.error == "Username is already taken") ++taken;
            });
        }
        for (std::thread& t : threads) t.join();
        EXPECT_EQ(winners.load(), 1) << "round " << round;
        EXPECT_EQ(taken.load(), kRacers - 1) << "round " << round;
    }
}

TEST_F(UsernameTest, NamesStoredBeforeSkeletonsGetThemAtStart) {
    TestClient older(port_), look(port_);
    older.NewUser();
    look.NewUser();
    ASSERT_TRUE(older.Call("&task=ChangeUsername&Username=Marble").success);
    ASSERT_TRUE(look.Call("&task=ChangeUsername&Username=Pebble").success);
    // As a database of an earlier version holds them: no skeletons, and two
    // names that look alike.
    server_->Stop();
    Sql("UPDATE app_users SET skeleton = NULL, folded_skeleton = NULL");
    Sql("UPDATE app_users SET username = 'MarbIe' WHERE username = 'Pebble'");

    Restart(settings_);
    EXPECT_NE(LogText().find("1 names look like an older player's"), std::string::npos);
    TestClient third(port_);
    third.NewUser();
    for (const std::string name : {"marble", "MARBIE", "Marb1e"}) {
        EXPECT_EQ(third.Call("&task=ChangeUsername&Username=" + Encode(name)).error,
                  "Username is already taken")
            << name;
    }
    // The older players still sign in and may rename to their own look-alike.
    TestClient again(port_);
    ASSERT_TRUE(again.Authorize("Marble", older.passcode).success);
    EXPECT_TRUE(again.Call("&task=ChangeUsername&Username=MARBLE").success);
    TestClient other(port_);
    ASSERT_TRUE(other.Authorize("MarbIe", look.passcode).success);
    EXPECT_TRUE(other.Call("&task=ChangeUsername&Username=Pebble").success);
}

TEST_F(UsernameTest, NameWithSpaceAndAmpersandIsOneValue) {
    TestClient client(port_);
    client.NewUser();
    Answer renamed = client.Call("&task=ChangeUsername&Username=" + Encode("Bread & Butter"));
    ASSERT_TRUE(renamed.success) << renamed.error;
    EXPECT_EQ(renamed.payload["Username"], "Bread & Butter");
    // The stored name signs in again.
    TestClient again(port_);
    EXPECT_TRUE(again.Authorize(Encode("Bread & Butter"), client.passcode).success);
}

TEST_F(UsernameTest, NamesAreUniqueIgnoringCase) {
    TestClient first(port_), second(port_);
    first.NewUser();
    second.NewUser();
    EXPECT_EQ(second.Call("&task=ChangeUsername&Username=" + Encode(first.username)).error,
              "Username is already taken");  // a generated name is taken too
    ASSERT_TRUE(first.Call("&task=ChangeUsername&Username=Goblin%20King").success);
    EXPECT_EQ(second.Call("&task=ChangeUsername&Username=goblin%20king").error,
              "Username is already taken");
    // Renaming to one's own name, in another case, is fine.
    EXPECT_TRUE(first.Call("&task=ChangeUsername&Username=GOBLIN%20KING").success);
    EXPECT_EQ(second.Call("&task=ChangeUsername&Username=%20x").error,
              "Username must be 3 to 20 characters long");
}

}  // namespace
}  // namespace Korvane::Cryptsum::Server::Testing
