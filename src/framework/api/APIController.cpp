/*
 * Keeps the game's session with the server and sends the API tasks that depend on it. Start
 * launches StartAppSession, which authorizes with the stored user and ends in SessionUp, directly
 * or by way of CreateAppUser. Later, a routine that meets an expired session calls
 * RenewAndRestart, which has the live controller reauthorize, waits for the shared Reauthorized
 * flag and then starts that routine afresh. The session routines and ChangeUsername treat a null
 * response as no answer and repeat themselves through RetryLater, while the record fetches finish
 * with an empty result instead.
 */
#include "framework/api/APIController.h"

#include <spdlog/spdlog.h>

#include "engine/SceneManager.h"
#include "framework/api/ApiQuery.h"
#include "framework/core/PlayerController.h"
#include "framework/data/BaseObject.h"
#include "framework/web/NullResponseHandler.h"

namespace Korvane::Selvo {

namespace {

using Json = nlohmann::ordered_json;

std::int32_t MemberInt(const Json& data, const char* name) {
    auto text = BaseObject::MemberText(data, name);
    // A missing member becomes 0, which the callers here read as no session or no user.
    if (!text) return 0;
    return BaseObject::IntOf(Json(*text));
}

}  // namespace

engine::Event<>& APIController::OnAppSessionInitialized() {
    static engine::Event<> event;
    return event;
}

void APIController::ResetClassState() {
    IsAppSessionInitialized = false;
    Reauthorized = false;
    // Drops the listeners too. Ids, user name and storedUserReplaced_ belong to the instance and
    // are not touched here.
    OnAppSessionInitialized().Clear();
}

void APIController::Start() {
    // Forgets any earlier issuer so that HasIssuer looks it up again; the API address must be on
    // it before StartAppSession makes the first request.
    webController = nullptr;
    if (!HasIssuer()) return;
    webController->baseAPIUrl = baseAPIURL;
    Reauthorized = false;
    StartCoroutine(StartAppSession());
}

std::string APIController::AuthorizeQuery(bool withIntent) const {
    ApiQuery query("Authorize");
    query.Add("Username", AppUsername)
        .Add("Password", AppPassword)
        .Add("AppUsername", username)
        .Add("AppPasscode", passcode);
    if (withIntent) query.Add("r", notificationIntent);
    return query.str();
}

void APIController::ReadSession(const WebResponse& response) {
    const Json& data = response.json;
    if (!data.is_object()) return;
    // The contains checks keep the ids already known when an answer leaves them out; MemberInt
    // alone would overwrite them with 0.
    if (data.contains("SessionId")) apiSessionId = MemberInt(data, "SessionId");
    if (data.contains("AppUserId")) apiAppUserId = MemberInt(data, "AppUserId");
    if (auto it = data.find("Data"); it != data.end() && it->is_object()) userData = *it;
}

bool APIController::StoredUserRefused(const WebResponse& response) const {
    // A name shorter than two characters counts as no stored user, so there is nothing to refuse;
    // StartAppSession uses the same limit to decide on creating one.
    if (response.isSuccess || username.size() < 2) return false;
    const Json& data = response.json;
    // SessionId 812 with AppUserId 0 means the user was refused. SessionId 0 means that no session
    // was opened at all, and replacing the user would not help.
    return MemberInt(data, "SessionId") > 0 && MemberInt(data, "AppUserId") == 0;
}

// Each caller passes a lambda that starts its own routine from the top, so the routine that met
// the null response can end at once.
void APIController::RetryLater(const ExchangeResult& result, std::function<void()> restart) {
    NullResponseHandler handler(webController);
    handler.retryDelay = retryDelay;
    handler.HandleNullResponse(result.response, "json", this, std::move(restart));
}

void APIController::SessionUp() {
    // Set before the event is raised, so a listener that reads the flag already finds it true.
    IsAppSessionInitialized = true;
    OnAppSessionInitialized().Invoke();
}

bool APIController::HasIssuer() {
    if (!webController) webController = engine::FindObjectOfType<WebController>();
    if (!webController) spdlog::error("APIController: no WebController in the loaded scenes");
    return webController != nullptr;
}

engine::Routine APIController::StartAppSession() {
    if (!HasIssuer()) co_return;
    // The stored values fill only empty fields, so a name or passcode set beforehand takes
    // precedence.
    if (username.empty()) username = PlayerController::GetPref("username");
    if (passcode.empty()) passcode = PlayerController::GetPref("passcode");
    Exchange exchange(webController->Request(AuthorizeQuery(true)));
    const ExchangeResult& result = co_await exchange;
    if (!result.response) {
        RetryLater(result, [this] { StartCoroutine(StartAppSession()); });
        co_return;
    }
    const WebResponse& response = *result.response;
    ReadSession(response);
    if (StoredUserRefused(response) && !storedUserReplaced_) {
        // Renewing with a user the server does not know would fail forever:
        // replace it, once per run.
        storedUserReplaced_ = true;
        spdlog::warn("stored app user refused ({}); creating a new one", response.error);
        StartCoroutine(CreateAppUser());
        co_return;
    }
    // Without a usable name and passcode, SessionUp is left to CreateAppUser, so listeners are not
    // called before the creation has been answered.
    if (username.size() < 2 || passcode.size() < 2) {
        StartCoroutine(CreateAppUser());
        co_return;
    }
    SessionUp();
}

engine::Routine APIController::ReauthorizeAppSession() {
    if (!HasIssuer()) co_return;
    // RenewSession waits on this flag, so it is lowered before the exchange; a true left from an
    // earlier renewal would end that wait too soon.
    Reauthorized = false;
    Exchange exchange(webController->Request(AuthorizeQuery(false)));
    const ExchangeResult& result = co_await exchange;
    // Reauthorized stays false on this path, so waiting routines go on waiting until a repeated
    // attempt gets an answer.
    if (!result.response) {
        RetryLater(result, [this] { StartCoroutine(ReauthorizeAppSession()); });
        co_return;
    }
    const WebResponse& response = *result.response;
    ReadSession(response);
    // Shares storedUserReplaced_ with StartAppSession, so a replacement made at start rules out
    // another one here.
    if (StoredUserRefused(response) && !storedUserReplaced_) {
        storedUserReplaced_ = true;
        spdlog::warn("stored app user refused on renewal ({}); creating a new one", response.error);
        // Awaited rather than started, so that Reauthorized is not raised while the creation
        // request is still under way.
        co_await CreateAppUser();
    } else if (!response.isSuccess && MemberInt(response.json, "SessionId") <= 0) {
        // No session at all (the app account was refused): callers will meet
        // "Not Authorized" again and renew again, so let that happen at the
        // retry pace rather than as fast as the server answers.
        spdlog::warn("session renewal refused: {}", response.error);
        co_await engine::WaitForSecondsRealtime(retryDelay);
    }
    Reauthorized = true;
}

engine::Routine APIController::CreateAppUser() {
    if (!HasIssuer()) co_return;
    Exchange exchange(webController->Request(ApiQuery("CreateAppUser").str()));
    const ExchangeResult& result = co_await exchange;
    if (!result.response) {
        RetryLater(result, [this] { StartCoroutine(CreateAppUser()); });
        co_return;
    }
    const WebResponse& response = *result.response;
    auto newName = BaseObject::MemberText(response.json, "Username");
    auto newPasscode = BaseObject::MemberText(response.json, "Passcode");
    // Name and passcode are taken over together or not at all, since a new name with the old
    // passcode could not authorize.
    if (response.isSuccess && newName && newPasscode) {
        username = *newName;
        passcode = *newPasscode;
        // Stored as well as kept in memory, because StartAppSession reads these two preferences on
        // the next launch.
        PlayerController::Set("username", username);
        PlayerController::Set("passcode", passcode);
        if (response.json.contains("AppUserId"))
            apiAppUserId = MemberInt(response.json, "AppUserId");
    } else {
        spdlog::warn("create user fail: {}", response.error);
    }
    SessionUp();
}

engine::Routine APIController::ChangeUsername(std::string newusername) {
    if (!HasIssuer()) co_return;
    Exchange exchange(
        webController->Request(ApiQuery("ChangeUsername").Add("Username", newusername).str()));
    const ExchangeResult& result = co_await exchange;
    if (!result.response) {
        RetryLater(result, [this, newusername] { StartCoroutine(ChangeUsername(newusername)); });
        co_return;
    }
    const WebResponse& response = *result.response;
    auto accepted = BaseObject::MemberText(response.json, "Username");
    if (response.isSuccess && accepted) {
        // Takes the name from the server's answer, which need not be the one asked for.
        username = *accepted;
        PlayerController::Set("username", username);
    } else {
        spdlog::warn("Change Username fail: {}", response.error);
    }
}

engine::Routine APIController::GenerateNames(std::string urlappend) {
    if (!HasIssuer()) co_return;
    APIResponse = nullptr;
    // Holds the request back until ReadSession has stored a session id; without one this waits on.
    co_await engine::WaitUntil([this] { return apiSessionId > 0; });
    // urlappend goes in as it is, so the caller has to pass finished, already encoded "name=value"
    // pairs.
    Exchange exchange(webController->Request(nullptr, "&task=GenerateNames&" + urlappend, "json",
                                             100, "default", true));
    const ExchangeResult& result = co_await exchange;
    if (result.response && result.response->HasData()) {
        const Json& data = result.response->json;
        APIResponse = data.is_object() ? data : Json();
    } else {
        // An empty object marks an exchange that ended without data, as opposed to the null set at
        // the beginning.
        APIResponse = Json::object();
    }
}

engine::Routine APIController::FetchRecords(std::string name, engine::Transform* t, int limit) {
    if (!HasIssuer()) co_return;
    // Empty while the fetch runs and assigned at its end even on failure, so a caller can tell
    // "still loading" from "loaded, no records".
    typeRecords.reset();
    const std::string query = ApiQuery("FetchRecords").Add("Name", name).Add("Limit", limit);
    Exchange exchange(
        webController->Request(t ? t : transform(), query, "json", 0, "default", true));
    const ExchangeResult& result = co_await exchange;
    if (result.isNull) co_await engine::NextFrame{};
    Records records;
    if (result.response && result.response->json.is_array()) {
        for (const Json& row : result.response->json) {
            AppRecordData record;
            record.Set(row);
            // Keyed by user, since the rows share one record name; a later row for the same user
            // replaces the earlier one.
            records[record.Username] = record;
        }
    }
    typeRecords = std::move(records);
}

engine::Routine APIController::FetchRecords(engine::Transform* t, int limit) {
    if (!HasIssuer()) co_return;
    userRecords.reset();
    const std::string query =
        ApiQuery("FetchRecords").Add("AppUsername", username).Add("Limit", limit);
    Exchange exchange(
        webController->Request(t ? t : transform(), query, "json", 0, "default", true));
    const ExchangeResult& result = co_await exchange;
    if (result.isNull) co_await engine::NextFrame{};
    Records records;
    if (result.response && result.response->json.is_array()) {
        for (const Json& row : result.response->json) {
            AppRecordData record;
            record.Set(row);
            // Keyed by record name here, because the query asks for the records of a single user.
            records[record.Name] = record;
        }
    }
    userRecords = std::move(records);
}

std::shared_ptr<WebRequest> APIController::LogRecord(
    std::int32_t value, const std::string& key, const OrderedMap<std::string, std::string>& Data) {
    if (!HasIssuer()) {
        // Hands back a request that is already complete and carries an error, so a caller can wait
        // on the result without testing for null.
        auto none = std::make_shared<WebRequest>();
        none->error = "No web controller";
        none->setComplete(true);
        return none;
    }
    if (apiSessionId <= 0) return webController->Request("");
    ApiQuery query("AppRecord");
    query.Add("Value", static_cast<std::int64_t>(value)).Add("Name", key);
    for (const auto& [entry, text] : Data) query.AddData(entry, text);
    return webController->Request(query.str());
}

void APIController::LogData(const std::string& value, const std::string& key) {
    // Without a session the entry is dropped, not queued.
    if (apiSessionId <= 0 || !HasIssuer()) return;
    webController->Request(ApiQuery("AppLog").Add("Value", value).Add("Name", key).str());
}

void APIController::ResetAppUser() {
    // Clears only the stored copies. The name and passcode in memory stay in use, and
    // StartAppSession reads the preferences only when those are empty.
    PlayerController::Set("username", "");
    PlayerController::Set("passcode", "");
}

engine::Routine APIController::RenewSession() {
    APIController* api = engine::FindObjectOfType<APIController>();
    if (!api) co_return;
    // Runs on the API controller rather than on the caller, so the renewal goes on even if the
    // routine that asked for it is stopped.
    api->StartCoroutine(api->ReauthorizeAppSession());
    co_await engine::WaitUntil([] { return Reauthorized; });
}

bool APIController::RenewAndRestart(engine::Behaviour& owner,
                                    std::function<engine::Routine()> restart) {
    if (!engine::FindObjectOfType<APIController>()) return false;
    owner.StartCoroutine(RenewThenStart(&owner, std::move(restart)));
    return true;
}

engine::Routine APIController::RenewThenStart(engine::Behaviour* owner,
                                              std::function<engine::Routine()> restart) {
    co_await RenewSession();
    // restart is called only after the renewal, so the new run makes its request with the renewed
    // session.
    owner->StartCoroutine(restart());
}

}  // namespace Korvane::Selvo
