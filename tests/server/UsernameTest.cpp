// ChangeUsername: the name rules, their error texts and uniqueness.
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

using UsernameTest = ServerFixture;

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
