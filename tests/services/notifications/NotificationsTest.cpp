#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "services/notifications/AndroidNotifications.h"
#include "services/notifications/IOSNotifications.h"
#include "services/notifications/NotificationService.h"
#include "services/notifications/NotificationsManager.h"
#include "support/SceneHarness.h"

namespace {

// A notification service that writes down each call, in order, and reports the
// status it is told to.
class ScriptedNotifications final : public NotificationService {
  public:
    std::vector<std::string> calls;
    std::vector<LocalNotification> sent;
    std::vector<NotificationChannel> channels;
    bool granted = false;
    // Scheduled by default, so a plain send takes the cancel-and-resend path; a test that wants a
    // single Send has to set another status first.
    NotificationStatus status = NotificationStatus::Scheduled;

    bool HasPermission(const std::string& p) override {
        calls.push_back("has " + p);
        return granted;
    }
    void RequestPermission(const std::string& p) override { calls.push_back("request " + p); }
    void CancelAllDisplayed() override { calls.push_back("cancel displayed"); }
    void CancelAll() override { calls.push_back("cancel all"); }
    void RegisterChannel(const NotificationChannel& c) override {
        calls.push_back("channel " + c.id);
        channels.push_back(c);
    }
    int Send(const LocalNotification& n) override {
        sent.push_back(n);
        calls.push_back("send");
        // Ids count from 1 and follow the size of sent, so clearing sent starts them at 1 again.
        // Status ignores its argument, so a repeated id changes no answer.
        return static_cast<int>(sent.size());
    }
    NotificationStatus Status(int) override {
        calls.push_back("status");
        return status;
    }
    void HandOver() override { calls.push_back("hand over"); }
};

class NotificationsTest : public ::testing::Test {
  protected:
    // Members are initialised before this body runs, so service already exists although it is
    // declared further down.
    NotificationsTest() { NotificationService::SetCurrent(service); }
    // Runs before the members are destroyed, so the manager instance is reset while the harness
    // still exists; the harness then goes with no current service installed.
    ~NotificationsTest() override {
        NotificationService::SetCurrent(nullptr);
        NotificationsManager::Instance.reset();
    }

    // The first scene's notification object: the manager and both platforms' components.
    static NotificationsManager* BuildNotifications() {
        engine::GameObject* object = engine::GameObject::Create("NotificationsManager");
        auto* manager = object->AddComponent<NotificationsManager>();
        manager->androidNotifications = object->AddComponent<AndroidNotifications>();
        manager->iosNotifications = object->AddComponent<IOSNotifications>();
        return manager;
    }

    // Builds a scene with the component alone and no manager, so the log holds nothing but what
    // the test's own SendNotification calls cause.
    AndroidNotifications* Android() {
        AndroidNotifications* android = nullptr;
        harness.Load("Boot", [&](engine::Scene&) {
            android = engine::GameObject::Create("N")->AddComponent<AndroidNotifications>();
        });
        return android;
    }

    // Declared ahead of harness because members are destroyed in reverse order: the recorder
    // outlives the scenes that call it.
    std::shared_ptr<ScriptedNotifications> service = std::make_shared<ScriptedNotifications>();
    engine::testing::SceneHarness harness;
};

TEST_F(NotificationsTest, TimeAheadCountsEachUnitWithFractions) {
    using T = AndroidNotifications::TimeType;
    struct Case {
        T type;
        float time;
        double seconds;
    };
    // Expected seconds are time times unit: 2.5 minutes is 2.5 * 60 = 150, half a day is 0.5 *
    // 86400 = 43200. The cast 9 is none of the four named units and must count as seconds, so 4
    // stays 4. The times are exact in binary, so turning float into double adds no rounding.
    const Case cases[] = {
        {T::Seconds, 10.0f, 10.0}, {T::Minutes, 2.5f, 150.0},      {T::Hours, 1.5f, 5400.0},
        {T::Days, 0.5f, 43200.0},  {static_cast<T>(9), 4.0f, 4.0},
    };
    AndroidNotifications* android = Android();
    service->status = NotificationStatus::Delivered;  // no resend: one Send per case
    for (const Case& c : cases) {
        service->sent.clear();
        android->SendNotification("reminder", c.type, c.time);
        ASSERT_EQ(service->sent.size(), 1u);
        const LocalNotification& n = service->sent[0];
        EXPECT_DOUBLE_EQ(n.secondsAhead, c.seconds) << static_cast<int>(c.type) << " " << c.time;
        EXPECT_EQ(n.title, "Cryptsum");
        EXPECT_EQ(n.text, "reminder");
        EXPECT_EQ(n.channelId, "default_channel_id");
        EXPECT_TRUE(n.showTimestamp);
    }
}

// The first block pins the order: send, ask for the status of the id, cancel everything, send
// again. The recorder still answers Scheduled at that point, yet the log stops there, so the
// second send must not be followed by another status query.
TEST_F(NotificationsTest, ResendsAfterCancellingOnlyWhenTheIdIsScheduled) {
    AndroidNotifications* android = Android();
    android->SendNotification("x", AndroidNotifications::TimeType::Hours, 1.5f);
    EXPECT_EQ(service->calls, (std::vector<std::string>{"send", "status", "cancel all", "send"}));

    for (NotificationStatus other : {NotificationStatus::Unavailable, NotificationStatus::Unknown,
                                     NotificationStatus::Delivered}) {
        service->calls.clear();
        service->status = other;
        android->SendNotification("x", AndroidNotifications::TimeType::Hours, 1.5f);
        EXPECT_EQ(service->calls, (std::vector<std::string>{"send", "status"}))
            << NotificationStatusName(other);
    }
}

TEST_F(NotificationsTest, ManagerAsksThenRegistersOnceAndALaterCopyGoes) {
    harness.Load("Boot", [](engine::Scene&) { BuildNotifications(); });
    harness.StepFrames(2);
    // The whole log is compared, so an extra or reordered call fails. Each permission is checked
    // before it is requested, and displayed notifications are cancelled before the channel is
    // registered.
    EXPECT_EQ(service->calls, (std::vector<std::string>{
                                  "has android.permission.POST_NOTIFICATIONS",
                                  "request android.permission.POST_NOTIFICATIONS",
                                  "has android.permission.BIND_JOB_SERVICE",
                                  "request android.permission.BIND_JOB_SERVICE",
                                  "cancel displayed",
                                  "channel default_channel_id",
                              }));
    ASSERT_EQ(service->channels.size(), 1u);
    EXPECT_EQ(service->channels[0].name, "Default Channel");
    EXPECT_EQ(service->channels[0].description, "Default Notifications");
    EXPECT_EQ(service->channels[0].importance, 3);
    EXPECT_EQ(service->channels[0].lockScreenVisibility, 0);
    NotificationsManager* first = NotificationsManager::Instance.get();
    ASSERT_NE(first, nullptr);

    // Back in the first scene: the surviving manager stays, the new one removes
    // itself without asking again or handing anything over.
    service->calls.clear();
    // No builder is passed here; the test counts on the one given for "Boot" above running again,
    // since that is what creates the second manager.
    harness.Load("Boot");
    harness.StepFrames(2);
    EXPECT_EQ(NotificationsManager::Instance.get(), first);
    EXPECT_TRUE(service->calls.empty());
    const auto managers = engine::FindObjectsOfType<NotificationsManager>();
    // One manager left, and the same pointer as before, shows that the newcomer went and not the
    // survivor.
    ASSERT_EQ(managers.size(), 1u);
    EXPECT_EQ(managers[0], first);
}

TEST_F(NotificationsTest, GrantedPermissionsAreNotRequested) {
    service->granted = true;
    harness.Load("Boot", [](engine::Scene&) { BuildNotifications(); });
    harness.StepFrames(2);
    // Searching backwards from position 0 can match only at the very start, so this is a "begins
    // with" test: "has ..." entries give npos and pass.
    for (const std::string& call : service->calls)
        EXPECT_EQ(call.rfind("request", 0), std::string::npos) << call;
}

// The live manager ends with the engine, and only then is anything handed over.
TEST(NotificationsManagerEnd, HandsOverWhenTheGameEnds) {
    auto service = std::make_shared<ScriptedNotifications>();
    service->granted = true;
    NotificationService::SetCurrent(service);
    {
        // The inner scope destroys the harness, and the engine with it, while the recorder lives
        // on outside to be read afterwards.
        engine::testing::SceneHarness harness;
        harness.Load("Boot", [](engine::Scene&) {
            engine::GameObject* object = engine::GameObject::Create("NotificationsManager");
            auto* manager = object->AddComponent<NotificationsManager>();
            manager->androidNotifications = object->AddComponent<AndroidNotifications>();
        });
        harness.StepFrames(2);
        harness.Load("Boot");
        harness.StepFrames(2);
        // Still zero after the reload, so neither changing scene nor the removal of the duplicate
        // manager may hand over.
        EXPECT_EQ(std::count(service->calls.begin(), service->calls.end(), "hand over"), 0);
    }
    EXPECT_EQ(service->calls.back(), "hand over");
    EXPECT_EQ(std::count(service->calls.begin(), service->calls.end(), "hand over"), 1);
    // There is no fixture here to reset the instance, so it must have become empty through the
    // engine's end alone.
    EXPECT_FALSE(NotificationsManager::Instance);
    NotificationService::SetCurrent(nullptr);
}

}  // namespace
