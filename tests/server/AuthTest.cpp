// Sessions, app accounts and app users, over HTTP against a real server.

#include <thread>

#include "ServerFixture.h"

namespace Korvane::Cryptsum::Server::Testing {
namespace {

using AuthTest = ServerFixture;

// Uses three clients because each keeps its own session: one accepted, one refused and one that
// never signs in.
TEST_F(AuthTest, AccountCredentialsDecideTheSession) {
    TestClient good(port_);
    Answer ok = good.Authorize();
    EXPECT_TRUE(ok.success) << ok.error;
    EXPECT_GT(ok.payload["SessionId"].get<int>(), 0);
    EXPECT_NE(ok.setCookie.find("CryptsumSession="), std::string::npos);
    EXPECT_NE(ok.setCookie.find("HttpOnly"), std::string::npos);
    EXPECT_TRUE(good.Call("&task=FetchEvents").success);

    TestClient bad(port_);
    Answer refused =
        bad.Call("&task=Authorize&Username=game&Password=wrong&AppUsername=&AppPasscode=");
    EXPECT_FALSE(refused.success);
    EXPECT_EQ(refused.error, "Invalid App Credentials");
    // A refused sign-in must not hand out a cookie, and the next call shows that no session was
    // opened either.
    EXPECT_TRUE(refused.setCookie.empty());
    EXPECT_EQ(bad.Call("&task=FetchEvents").error, "Not Authorized");

    TestClient none(port_);
    EXPECT_EQ(none.Call("&task=FetchEvents").error, "Not Authorized");
    // The task name is checked before the session: this client is not authorised, yet it hears
    // that the task is unknown.
    EXPECT_EQ(none.Call("&task=NoSuchTask").error, "Unknown Task");
}

TEST_F(AuthTest, CreatedUserCanSignInAgainAndOnlyHashesAreStored) {
    TestClient client(port_);
    client.NewUser();
    EXPECT_GE(client.passcode.size(), 32u);  // 128 random bits as hex
    EXPECT_GE(client.username.size(), 3u);

    // A new client carries no cookie, so the user can be recognised only by name and passcode.
    TestClient again(port_);
    // The name is encoded because it goes into the query string; the passcode is hex and needs no
    // encoding.
    Answer known = again.Authorize(Encode(client.username), client.passcode);
    ASSERT_TRUE(known.success) << known.error;
    EXPECT_GT(known.payload["AppUserId"].get<int>(), 0);
    EXPECT_EQ(known.payload["Data"]["Username"], client.username);

    // Neither the passcode nor the account password is in the database file.
    server_->Stop();
    // SQLite searches with instr and the other database with position, which here needs the
    // passcode turned into bytes. Listing both tables pairs each user with each account, so a hit
    // in either column makes the count non-zero.
    const char* sql = OnSqlite()
                          ? "SELECT COUNT(*) FROM app_users u, app_accounts a WHERE"
                            " instr(u.passcode_hash, ?1) > 0 OR instr(a.password_hash, ?2) > 0"
                          : "SELECT COUNT(*) FROM app_users u, app_accounts a WHERE"
                            " position(convert_to(?1, 'UTF8') in u.passcode_hash) > 0"
                            " OR position(?2 in a.password_hash) > 0";
    EXPECT_EQ(Sql(sql, {client.passcode, kPassword}), 0);
}

// The two errors must differ because the game reacts differently: a wrong passcode leaves the user
// as it is, while an unknown user can be replaced by a new one.
TEST_F(AuthTest, WrongPasscodeAndUnknownUserAreRefusedDistinctly) {
    TestClient owner(port_);
    owner.NewUser();

    TestClient thief(port_);
    Answer wrong = thief.Authorize(Encode(owner.username), "00000000000000000000000000000000");
    EXPECT_FALSE(wrong.success);
    EXPECT_EQ(wrong.error, "Invalid App User Passcode");
    // An id of 0 means that no app user is attached to the session.
    EXPECT_EQ(wrong.payload["AppUserId"], 0);
    // The session is only the app account's: nothing can be done as the owner.
    EXPECT_EQ(thief.Call("&task=AppRecord&Value=5&Name=All").error, "No App User");

    // A user the server no longer knows: the game can create a new one at once.
    TestClient stale(port_);
    Answer unknown = stale.Authorize("GoneAway1234", "00112233445566778899aabbccddeeff");
    EXPECT_FALSE(unknown.success);
    EXPECT_EQ(unknown.error, "Unknown App User");
    // Works without another sign-in: Authorize failed for the user, but the app account's session
    // still stands.
    Answer created = stale.Call("&task=CreateAppUser");
    EXPECT_TRUE(created.success) << created.error;
    EXPECT_TRUE(stale.Call("&task=AppRecord&Value=5&Name=All").success);
}

TEST_F(AuthTest, IdleSessionExpires) {
    ServerSettings settings = settings_;
    settings.sessionExpirySeconds = 1;
    // The client is created after the restart so that it takes the port_ the server has then.
    Restart(settings);
    TestClient client(port_);
    client.NewUser();
    EXPECT_TRUE(client.Call("&task=FetchEvents").success);
    // Two seconds on the test clock exceed the limit of one, with no real waiting.
    clock_->Advance(2);
    EXPECT_EQ(client.Call("&task=FetchEvents").error, "Not Authorized");
    // Renewal with the stored user brings it back.
    ASSERT_TRUE(client.Authorize(Encode(client.username), client.passcode).success);
    EXPECT_TRUE(client.Call("&task=FetchEvents").success);
}

// The task is named in the query, so a body that cannot be read must not make FetchEvents fail.
// Only size leads to a refusal here.
TEST_F(AuthTest, MalformedBodiesGetAValidEnvelope) {
    TestClient client(port_);
    ASSERT_TRUE(client.Authorize().success);
    struct Case {
        const char* name;
        std::string body;
        std::string type;
    };
    // The binary row passes its length of 4 because the first byte is zero and would otherwise end
    // the string at once.
    const Case cases[] = {
        {"empty", "", "application/x-www-form-urlencoded"},
        {"not form or Base64", "%%%zz&&==%", "application/x-www-form-urlencoded"},
        {"not JSON", "{\"unclosed", "application/json"},
        {"binary", std::string("\x00\xff\xfe\x01", 4), "application/octet-stream"},
    };
    for (const Case& c : cases) {
        Answer answer = client.Raw("&task=FetchEvents", c.body, c.type);
        EXPECT_EQ(answer.status, 200) << c.name;
        EXPECT_TRUE(answer.success) << c.name << ": " << answer.error;
    }
    // An over-long body is refused in an envelope too.
    Answer big = client.Raw("&task=FetchEvents", std::string(settings_.maxBodyBytes + 1, 'a'),
                            "application/x-www-form-urlencoded");
    // The body was one byte over maxBodyBytes, the smallest size that must be refused.
    EXPECT_EQ(big.status, 413);
    EXPECT_EQ(big.error, "Request Too Large");
    // The limit on the address is separate from the one on the body: 9000 characters in the query
    // give 414, not 413.
    Answer longUri = client.Call("&task=FetchEvents&x=" + std::string(9000, 'a'));
    EXPECT_EQ(longUri.status, 414);
    EXPECT_EQ(longUri.error, "Request Too Large");
}

// The client never signs in, so calls answered with Not Authorized use up the allowance as well.
// Of eight calls the first five pass the limit and the last three get 429.
TEST_F(AuthTest, RateLimitPerAddress) {
    ServerSettings settings = settings_;
    settings.rateLimitPerMinute = 5;
    Restart(settings);
    TestClient client(port_);
    int refused = 0;
    for (int i = 0; i < 8; ++i) {
        Answer answer = client.Call("&task=FetchEvents");
        if (answer.status == 429) {
            ++refused;
            EXPECT_EQ(answer.error, "Too Many Requests");
        }
    }
    EXPECT_EQ(refused, 3);
}

// Sends secrets through both accepted and refused sign-ins, then searches the whole log for each
// of them.
TEST_F(AuthTest, NoSecretReachesTheLog) {
    TestClient client(port_);
    client.NewUser();
    ASSERT_TRUE(client.Authorize(Encode(client.username), client.passcode).success);
    TestClient wrong(port_);
    // A rejected passcode matters too, since it may be a near miss of a real one.
    wrong.Authorize(Encode(client.username), "ffffffffffffffffffffffffffffffff");
    wrong.Call("&task=Authorize&Username=game&Password=NotThePassword99");
    ASSERT_TRUE(client.Call("&task=ChangeUsername&Username=Quiet%20One").success);

    server_->Stop();  // the last access-log line is written after its answer
    const std::string log = LogText();
    // Without this check an empty log would satisfy all the searches below.
    EXPECT_NE(log.find("Authorize"), std::string::npos);  // the capture works
    EXPECT_EQ(log.find(client.passcode), std::string::npos);
    EXPECT_EQ(log.find("ffffffffffffffffffffffffffffffff"), std::string::npos);
    EXPECT_EQ(log.find("correct horse"), std::string::npos);
    EXPECT_EQ(log.find("NotThePassword99"), std::string::npos);
    // Only the part after the equals sign is secret: "CryptsumSession=abc" is searched for as
    // "abc", so the cookie's name may appear in the log.
    EXPECT_EQ(log.find(client.cookie.substr(client.cookie.find('=') + 1)), std::string::npos);
}

}  // namespace
}  // namespace Korvane::Cryptsum::Server::Testing
