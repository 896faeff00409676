#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Event.h"
#include "engine/Routine.h"
#include "engine/Transform.h"
#include "framework/core/BaseMonoController.h"
#include "framework/data/AppRecordData.h"
#include "framework/util/OrderedMap.h"
#include "framework/web/Exchange.h"
#include "framework/web/WebController.h"
#include "framework/web/WebRequest.h"

namespace Korvane::Selvo {

// The client side of the game server's API: opens the app session at start,
// creates the anonymous app user when none is stored, renews the session when a
// caller meets "Not Authorized", and offers renaming, name generation, record
// and log sending and record fetching. Long-lived (one per run), found by type.
// The program sets the settings (app account, API address, notification
// intent) before the first frame; nothing secret has a default.
class APIController : public BaseMonoController {
  public:
    using Records = OrderedMap<std::string, AppRecordData>;

    // Class-wide session state, read by the rest of the game.
    static inline bool IsAppSessionInitialized = false;
    static inline bool Reauthorized = false;
    // Raised each time the session comes up with an app user.
    static engine::Event<>& OnAppSessionInitialized();
    // Back to launch state (tests, and a program that starts over).
    static void ResetClassState();

    WebController* webController = nullptr;
    std::string AppUsername;
    std::string AppPassword;
    std::string baseAPIURL;
    std::int32_t apiSessionId = 0;
    std::int32_t apiAppUserId = 0;
    std::string username;
    std::string passcode;
    std::string notificationIntent;
    nlohmann::ordered_json userData = nlohmann::ordered_json::object();
    std::optional<Records> userRecords;
    std::optional<Records> typeRecords;
    nlohmann::ordered_json APIResponse;  // null for none
    // Seconds between attempts while the server cannot be reached.
    float retryDelay = 1.0f;

    engine::Routine StartAppSession();
    engine::Routine ReauthorizeAppSession();
    engine::Routine CreateAppUser();
    engine::Routine ChangeUsername(std::string newusername);
    engine::Routine GenerateNames(std::string urlappend);
    engine::Routine FetchRecords(std::string name, engine::Transform* t, int limit);
    engine::Routine FetchRecords(engine::Transform* t, int limit);

    std::shared_ptr<WebRequest> LogRecord(std::int32_t value, const std::string& key,
                                          const OrderedMap<std::string, std::string>& Data = {});
    void LogData(const std::string& value, const std::string& key);
    void ResetAppUser();

    // The renewal rule of a routine whose exchange found the session expired.
    // With an API controller there, starts on `owner` a routine that renews the
    // session and then starts `restart()` (the caller's routine again, from the
    // beginning) on `owner`, and returns true: the caller then ends. Returns
    // false and starts nothing when there is no API controller. Both stop with
    // `owner`.
    static bool RenewAndRestart(engine::Behaviour& owner, std::function<engine::Routine()> restart);

  protected:
    void Start() override;

  private:
    std::string AuthorizeQuery(bool withIntent) const;
    // Takes "SessionId", "AppUserId" and "Data" from an Authorize answer.
    void ReadSession(const WebResponse& response);
    // The server opened a session but refused the stored app user (its
    // database no longer knows it): the user has to be replaced.
    bool StoredUserRefused(const WebResponse& response) const;
    void RetryLater(const ExchangeResult& result, std::function<void()> restart);
    void SessionUp();
    // Finds the issuer when it is not known yet; false (logged) when there is none.
    bool HasIssuer();
    // Starts a renewal on the live API controller and ends when it has finished.
    static engine::Routine RenewSession();
    static engine::Routine RenewThenStart(engine::Behaviour* owner,
                                          std::function<engine::Routine()> restart);

    bool storedUserReplaced_ = false;
};

}  // namespace Korvane::Selvo
