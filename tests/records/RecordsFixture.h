#pragma once

// The profile and the table keeper on a scripted server: the controllers as the
// first scene makes them, small level and rank tables, and an answer per task.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/LevelSettingsData.h"
#include "engine/GameObject.h"
#include "engine/PreferenceStore.h"
#include "framework/api/APIController.h"
#include "framework/core/PlayerController.h"
#include "framework/web/ScriptedTransport.h"
#include "framework/web/WebController.h"
#include "framework/web/WebForm.h"
#include "records/AppController.h"
#include "records/Player.h"
#include "support/SceneHarness.h"

namespace Korvane::Cryptsum::testing {

using Json = nlohmann::ordered_json;

// Survival 0 (training), 1 and 3; Adventure 1 and 2; ranks 1, 9 and 10.
inline const char* kSurvivalTable = R"([
  {"Id": 0, "Status": "Hold", "Name": "Training", "Mode": "Survival"},
  {"Id": 3, "Name": "Deep", "Mode": "Survival", "TwoStarsScore": 50, "ThreeStarsScore": 100,
   "FourStarsScore": 150, "FiveStarsScore": 200},
  {"Id": 1, "Name": "Crypt", "Mode": "Survival", "TwoStarsScore": 30, "ThreeStarsScore": 60,
   "FourStarsScore": 120, "FiveStarsScore": 240}])";
inline const char* kAdventureTable = R"({
  "a": {"Id": 1, "Name": "First", "TwoStarsScore": 40, "ThreeStarsScore": 60,
        "FourStarsScore": 80, "FiveStarsScore": 100},
  "b": {"Id": 2, "Name": "Second", "TwoStarsScore": 10, "ThreeStarsScore": 20,
        "FourStarsScore": 30, "FiveStarsScore": 40}})";
inline const char* kRankTable =
    R"([{"Id": 1, "Name": "Digger"}, {"Id": 9, "Name": "Keeper"}, {"Id": 10, "Name": "Bane"}])";

inline LevelSettingsData MakeLevel(LevelSettingsData::Mode mode, std::int32_t id,
                                   std::int32_t score) {
    LevelSettingsData level;
    level.LevelMode = mode;
    level.Id = id;
    level.Score = score;
    return level;
}

class RecordsFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        Selvo::PlayerController::UseStores(prefs, secrets);
        Selvo::APIController::ResetClassState();
        AppController::ResetClassState();
        Player::LogRecordFinished = false;
        Player::LogRecordQueued = false;
        Player::PushTokenSource = nullptr;
        transport->responder = [this](const Selvo::HttpRequestSpec& spec) {
            const Selvo::WebForm query = QueryOf(spec);
            Json answer = server ? server(query.Get("task"), query) : Json();
            if (answer.is_null())
                return Selvo::ScriptedTransport::ConnectionError("Connection refused");
            return Selvo::ScriptedTransport::Envelope(answer.dump());
        };
    }
    void TearDown() override {
        Selvo::PlayerController::UseMemoryStores();
        Selvo::APIController::ResetClassState();
        AppController::ResetClassState();
        Player::PushTokenSource = nullptr;
    }

    // The issuer, the table keeper and the profile on one object; Start runs on
    // the next frame. The stored name keeps the profile from waiting for an API
    // client that these tests do not make.
    void Launch(const std::string& storedName = "Bob") {
        if (!storedName.empty()) Selvo::PlayerController::Set("username", storedName);
        engine::GameObject* controllers = engine::GameObject::Create("Controllers");
        web = controllers->AddComponent<Selvo::WebController>();
        web->transport = transport;
        web->baseAPIUrl = "http://api.test/api?v=1";
        app = controllers->AddComponent<AppController>();
        app->_survivalData = kSurvivalTable;
        app->_adventureData = kAdventureTable;
        app->_playerRankData = kRankTable;
        player = controllers->AddComponent<Player>();
    }

    static Selvo::WebForm QueryOf(const Selvo::HttpRequestSpec& spec) {
        return Selvo::WebForm::Parse(spec.url.substr(spec.url.find('?') + 1));
    }
    // Requests sent with this task (and, when given, this Name).
    size_t Sent(const std::string& task, const std::string& name = "") const {
        size_t n = 0;
        for (const auto& spec : transport->sent) {
            const auto query = QueryOf(spec);
            n += query.Get("task") == task && (name.empty() || query.Get("Name") == name);
        }
        return n;
    }
    // The queries sent with this task, in order.
    std::vector<Selvo::WebForm> Queries(const std::string& task) const {
        std::vector<Selvo::WebForm> queries;
        for (const auto& spec : transport->sent)
            if (QueryOf(spec).Get("task") == task) queries.push_back(QueryOf(spec));
        return queries;
    }
    static Json Ok(Json payload = nullptr) {
        Json answer{{"Success", true}, {"Message", "OK"}, {"Error", ""}};
        if (!payload.is_null()) answer["Payload"] = std::move(payload);
        return answer;
    }
    static Json Fail(const std::string& error) {
        return Json{{"Success", false}, {"Message", ""}, {"Error", error}};
    }

    void Frames(int n = 1) { harness.StepFrames(n); }

    engine::MemoryPreferenceStore prefs;
    engine::MemoryCredentialStore secrets;
    engine::testing::SceneHarness harness{0.05};
    std::shared_ptr<Selvo::ScriptedTransport> transport =
        std::make_shared<Selvo::ScriptedTransport>();
    // The scripted server: task and query to the answer envelope; null for no answer.
    std::function<Json(const std::string&, const Selvo::WebForm&)> server;
    Selvo::WebController* web = nullptr;
    AppController* app = nullptr;
    Player* player = nullptr;
};

}  // namespace Korvane::Cryptsum::testing
