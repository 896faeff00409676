/*
 * Runs the desktop notification service against a real D-Bus daemon private to each test, so
 * nothing reaches the user's own session. The fixture starts the daemon, points
 * DBUS_SESSION_BUS_ADDRESS at it, and puts a recording service on it under the standard
 * notification name; a test then installs the desktop service, which must happen after the address
 * is set. Reminders travel from the game component or a direct Send, through the desktop service
 * and the bus, to the recorder's thread, whose lists are read under a mutex. Time is moved by
 * Advance or by stepping frames, not by sleeping.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gio/gio.h>

#include "engine/GameObject.h"
#include "services/notifications/AndroidNotifications.h"
#include "services/notifications/DesktopNotifications.h"
#include "support/LogCapture.h"
#include "support/SceneHarness.h"

namespace fs = std::filesystem;

namespace {

// Upper limit for waits on the service thread. A wait ends as soon as its condition holds, so only
// a failing test takes this long.
constexpr auto kBound = std::chrono::seconds(60);

// A temporary directory removed with everything in it.
struct TempDir {
    fs::path path;
    TempDir() {
        // mkdtemp overwrites the six X characters in place, so it needs a writable string rather
        // than a literal.
        std::string pattern = (fs::temp_directory_path() / "cryptsum-notify-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempDir() {
        // The overload taking an error code reports failure without throwing for a file system
        // error, as suits a destructor.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// DBUS_SESSION_BUS_ADDRESS set to a value for one test, then put back.
class SessionAddress {
  public:
    explicit SessionAddress(const std::string& address) {
        // Copied at once, since the pointer from getenv may no longer be valid after setenv. An
        // empty optional means the variable was not set, and the destructor then unsets it instead
        // of leaving it empty.
        if (const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS")) old_ = old;
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    }
    ~SessionAddress() {
        if (old_)
            setenv("DBUS_SESSION_BUS_ADDRESS", old_->c_str(), 1);
        else
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

  private:
    std::optional<std::string> old_;
};

// A session bus daemon of the test's own, listening in a temporary directory;
// stopped when destroyed.
class PrivateBus {
  public:
    // Failures are stored in failure_ for SetUp to assert on, because a fatal gtest assertion
    // cannot be used in a constructor.
    PrivateBus() {
        const std::string listen = "--address=unix:path=" + (dir_.path / "bus").string();
        // With --nofork the spawned process is the daemon itself, so pid_ is the right one to stop
        // later. The address goes to descriptor 1, the pipe read below.
        std::vector<std::string> argv = {"dbus-daemon", "--session", "--nofork",
                                         "--print-address=1", listen};
        // These pointers refer to the strings in argv, which must stay alive and unchanged until
        // the spawn call. The list must end in a null pointer.
        std::vector<gchar*> cargv;
        for (std::string& a : argv) cargv.push_back(a.data());
        cargv.push_back(nullptr);
        gint out = -1;
        GError* error = nullptr;
        // DO_NOT_REAP_CHILD leaves the child to this class, so the destructor can wait for it by
        // its pid.
        if (!g_spawn_async_with_pipes(
                nullptr, cargv.data(), nullptr,
                static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD), nullptr,
                nullptr, &pid_, nullptr, &out, nullptr, &error)) {
            failure_ = error ? error->message : "cannot start dbus-daemon";
            if (error) g_error_free(error);
            return;
        }
        // The daemon prints its address once it listens; read up to the newline.
        std::string line;
        // The read blocks until the daemon has written, so no polling is needed. If the daemon
        // exits first, the pipe ends and the line stays empty, which counts as a failure.
        char c = 0;
        while (read(out, &c, 1) == 1 && c != '\n') line.push_back(c);
        close(out);
        if (line.empty()) failure_ = "dbus-daemon printed no address";
        address_ = line;
    }
    ~PrivateBus() {
        // pid_ stays 0 when the spawn failed, and kill with 0 would signal the test's whole
        // process group. Waiting for the exit also means the daemon is gone before dir_, destroyed
        // after this body, removes the socket's directory.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
            g_spawn_close_pid(pid_);
        }
    }
    const std::string& address() const { return address_; }
    const std::string& failure() const { return failure_; }

  private:
    TempDir dir_;
    GPid pid_ = 0;
    std::string address_;
    std::string failure_;
};

// GDBus checks incoming calls against these signatures before passing them on, so Handle can
// unpack arguments without checking their types. A changed signature here needs the matching
// format string there.
constexpr const char* kIntrospection = R"(
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
  </interface>
</node>)";

// A notification service on the bus, on a thread of its own, that writes down
// each Notify and CloseNotification it receives.
class RecordingServer {
  public:
    struct Notified {
        std::string appName, icon, summary, body;
        unsigned id;
    };

    explicit RecordingServer(const std::string& address)
        : thread_([this, address] { Run(address); }) {
        std::unique_lock lock(mutex_);
        // Returns once Run has published its outcome: ready_ when the name is owned, done_ when it
        // is not. Tests can therefore send as soon as the constructor is back.
        changed_.wait_for(lock, kBound, [this] { return ready_ || done_; });
    }
    ~RecordingServer() {
        {
            std::lock_guard lock(mutex_);
            if (loop_) {
                // The quit is queued on the service thread's context instead of being called from
                // here. If Run has published the loop but not yet started it, a direct quit would
                // be lost, while a queued one runs on the first iteration. Holding the mutex keeps
                // Run from clearing loop_ and freeing the loop in between.
                g_main_context_invoke(
                    context_,
                    [](gpointer loop) -> gboolean {
                        g_main_loop_quit(static_cast<GMainLoop*>(loop));
                        return G_SOURCE_REMOVE;
                    },
                    loop_);
            }
        }
        thread_.join();
    }

    bool ready() {
        std::lock_guard lock(mutex_);
        return ready_;
    }
    // Returns a copy made under the lock, because the service thread may append at any moment.
    std::vector<Notified> notified() {
        std::lock_guard lock(mutex_);
        return notified_;
    }
    std::vector<unsigned> closed() {
        std::lock_guard lock(mutex_);
        return closed_;
    }
    bool WaitForNotified(std::size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kBound, [&] { return notified_.size() >= count; });
    }

  private:
    void Run(const std::string& address) {
        GMainContext* context = g_main_context_new();
        // Must come before the object is registered: GDBus delivers method calls to the context
        // that is the thread's default at registration, and this is the one the loop below runs.
        g_main_context_push_thread_default(context);
        GError* error = nullptr;
        GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
        guint registration = 0;
        bool owned = false;
        if (connection) {
            static const GDBusInterfaceVTable vtable = {
                &RecordingServer::OnCall, nullptr, nullptr, {}};
            // The object is registered before the name is requested, so a client that finds the
            // name owned also finds the object there.
            registration = g_dbus_connection_register_object(
                connection, "/org/freedesktop/Notifications", info->interfaces[0], &vtable, this,
                nullptr, nullptr);
            GVariant* reply = g_dbus_connection_call_sync(
                connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                "RequestName", g_variant_new("(su)", "org.freedesktop.Notifications", 4u),
                G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
            if (reply) {
                guint32 result = 0;
                g_variant_get(reply, "(u)", &result);
                // Any other reply leaves the server not ready, and SetUp then fails the test with
                // a message.
                owned = result == 1;
                g_variant_unref(reply);
            }
        }
        // One variable serves both calls: the name is requested only if the connection succeeded,
        // so error is still null when the second call receives it.
        if (error) g_error_free(error);
        GMainLoop* loop = g_main_loop_new(context, FALSE);
        {
            std::lock_guard lock(mutex_);
            context_ = context;
            // Published only if the loop is going to run, so the destructor does not queue a quit
            // for one that never starts.
            loop_ = owned ? loop : nullptr;
            ready_ = owned;
            done_ = !owned;
        }
        changed_.notify_all();
        if (owned) g_main_loop_run(loop);
        {
            std::lock_guard lock(mutex_);
            // Cleared under the lock before the loop is released, so the destructor finds either a
            // live loop or null.
            loop_ = nullptr;
        }
        if (registration) g_dbus_connection_unregister_object(connection, registration);
        if (connection) {
            g_dbus_connection_close_sync(connection, nullptr, nullptr);
            g_object_unref(connection);
        }
        g_dbus_node_info_unref(info);
        g_main_loop_unref(loop);
        // The context must be popped on the thread that pushed it, and before its last reference
        // is dropped.
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
    }

    static void OnCall(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                       const gchar* method, GVariant* params, GDBusMethodInvocation* invocation,
                       gpointer self) {
        static_cast<RecordingServer*>(self)->Handle(method, params, invocation);
    }

    // Runs on the service thread. Each branch replies, since a caller that waits for an answer
    // would otherwise hang until its timeout.
    void Handle(const std::string& method, GVariant* params, GDBusMethodInvocation* invocation) {
        if (method == "GetServerInformation") {
            g_dbus_method_invocation_return_value(
                invocation, g_variant_new("(ssss)", "recording", "tests", "1", "1.2"));
        } else if (method == "GetCapabilities") {
            // The trailing comma makes this a tuple of one element, as a method's return value has
            // to be a tuple.
            g_dbus_method_invocation_return_value(invocation, g_variant_new_parsed("(['body'],)"));
        } else if (method == "Notify") {
            const gchar *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
            guint32 replaces = 0;
            gint32 timeout = 0;
            GVariant *actions = nullptr, *hints = nullptr;
            // The strings marked & point into params and are not freed; they are copied when the
            // record is stored. The two values marked @ are new references and are released below.
            g_variant_get(params, "(&su&s&s&s@as@a{sv}i)", &app, &replaces, &icon, &summary, &body,
                          &actions, &hints, &timeout);
            unsigned id = 0;
            {
                std::lock_guard lock(mutex_);
                // Ids run 100, 101 and so on, in order of arrival.
                id = static_cast<unsigned>(notified_.size()) + 100;
                notified_.push_back({app, icon, summary, body, id});
            }
            g_variant_unref(actions);
            g_variant_unref(hints);
            // The record is stored and announced before the reply goes out, so a sender that has
            // its reply can rely on the call being listed.
            changed_.notify_all();
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", id));
        } else if (method == "CloseNotification") {
            guint32 id = 0;
            g_variant_get(params, "(u)", &id);
            {
                std::lock_guard lock(mutex_);
                closed_.push_back(id);
            }
            g_dbus_method_invocation_return_value(invocation, nullptr);
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    bool ready_ = false, done_ = false;
    GMainContext* context_ = nullptr;
    GMainLoop* loop_ = nullptr;
    std::vector<Notified> notified_;
    std::vector<unsigned> closed_;
    // Declared last so that the mutex, condition variable and flags that Run uses are built before
    // the thread starts.
    std::thread thread_;
};

// A private bus with the recording service on it, the session address pointing
// there, and the desktop service installed as the current one.
class DesktopNotificationsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(bus.failure().empty()) << bus.failure();
        // The address must point to the private bus before Install creates the service. If an
        // assertion here fails, gtest skips the test body but still calls TearDown, which copes
        // with members that are still null.
        address = std::make_unique<SessionAddress>(bus.address());
        server = std::make_unique<RecordingServer>(bus.address());
        ASSERT_TRUE(server->ready()) << "the recording service did not take its name";
    }
    void TearDown() override {
        // The global reference goes first, so that resetting desktop can release the service while
        // its server and bus are still running. The environment is put back last.
        NotificationService::SetCurrent(nullptr);
        desktop.reset();
        server.reset();
        address.reset();
    }

    // The timer program is a parameter so that a test can substitute a script or a path that does
    // not exist.
    void Install(std::string timerProgram = "systemd-run") {
        desktop = std::make_shared<DesktopNotifications>(std::move(timerProgram));
        NotificationService::SetCurrent(desktop);
    }

    // Adds the component during a scene load, as the game would. The scene owns it, so the pointer
    // is good only while that scene lives.
    AndroidNotifications* Android() {
        AndroidNotifications* android = nullptr;
        harness.Load("Boot", [&](engine::Scene&) {
            android = engine::GameObject::Create("N")->AddComponent<AndroidNotifications>();
        });
        return android;
    }

    PrivateBus bus;
    std::unique_ptr<SessionAddress> address;
    std::unique_ptr<RecordingServer> server;
    std::shared_ptr<DesktopNotifications> desktop;
    engine::testing::SceneHarness harness;
};

TEST_F(DesktopNotificationsTest, ASecondReminderReplacesTheFirstAndShowsOnTime) {
    Install();
    ASSERT_TRUE(desktop->HasPermission(AndroidNotifications::kPostPermission));
    AndroidNotifications* android = Android();
    android->SendNotification("first", AndroidNotifications::TimeType::Hours, 1.5f);
    EXPECT_EQ(desktop->pendingCount(), 1u);
    android->SendNotification("second", AndroidNotifications::TimeType::Hours, 1.5f);
    EXPECT_EQ(desktop->pendingCount(), 1u);

    // 89 * 60 + 59.5 is 5399.5 s, and 1.5 hours is 5400 s, so the next half second reaches the due
    // time exactly.
    desktop->Advance(89 * 60 + 59.5);  // half a second short of 90 minutes
    EXPECT_TRUE(server->notified().empty());
    desktop->Advance(0.5);
    ASSERT_TRUE(server->WaitForNotified(1));
    const auto notified = server->notified();
    ASSERT_EQ(notified.size(), 1u);
    EXPECT_EQ(notified[0].appName, "Cryptsum");
    EXPECT_EQ(notified[0].summary, "Cryptsum");
    EXPECT_EQ(notified[0].body, "second");
    EXPECT_EQ(notified[0].icon, DesktopNotifications::kIconName);
    EXPECT_EQ(desktop->pendingCount(), 0u);
}

TEST_F(DesktopNotificationsTest, TheFrameLoopDeliversWhatFallsDue) {
    Install();
    AndroidNotifications* android = Android();
    android->SendNotification("soon", AndroidNotifications::TimeType::Seconds, 0.5f);
    EXPECT_DOUBLE_EQ(desktop->SecondsUntilNextDue(), 0.5);
    // A loop that sleeps on a still screen is asked for a frame by the due time.
    harness.StepFrames(1);
    EXPECT_GT(harness.engine().secondsUntilRequestedFrame(), 0.0);
    EXPECT_LE(harness.engine().secondsUntilRequestedFrame(), 0.5);
    EXPECT_TRUE(harness.StepUntil([&] { return !server->notified().empty(); }, 600));
    EXPECT_EQ(server->notified().at(0).body, "soon");
    // Infinity stands for nothing left to deliver.
    EXPECT_TRUE(std::isinf(desktop->SecondsUntilNextDue()));
}

TEST_F(DesktopNotificationsTest, StatusesFollowSchedulingDeliveryAndCancelling) {
    Install();
    // A delay of 0 is shown by Send itself, while 60 s leaves the second one waiting, which gives
    // one notification in each state.
    LocalNotification now{"Cryptsum", "now", "default_channel_id", 0.0, true};
    LocalNotification later{"Cryptsum", "later", "default_channel_id", 60.0, true};
    const int shown = desktop->Send(now);
    const int waiting = desktop->Send(later);
    EXPECT_EQ(desktop->Status(shown), NotificationStatus::Delivered);
    EXPECT_EQ(desktop->Status(waiting), NotificationStatus::Scheduled);
    EXPECT_EQ(desktop->Status(12345), NotificationStatus::Unknown);

    desktop->CancelAllDisplayed();
    EXPECT_EQ(desktop->Status(shown), NotificationStatus::Unknown);
    EXPECT_EQ(desktop->Status(waiting), NotificationStatus::Scheduled);
    // The close call must carry the id that the server gave out, which is separate from the one
    // Send returned.
    EXPECT_EQ(server->closed(), (std::vector<unsigned>{server->notified().at(0).id}));

    desktop->CancelAll();
    EXPECT_EQ(desktop->Status(waiting), NotificationStatus::Unknown);
    // Goes well past the 60 s delay, so a reminder that survived the cancel would be delivered and
    // raise the count to two.
    desktop->Advance(120.0);
    EXPECT_EQ(server->notified().size(), 1u);
}

TEST_F(DesktopNotificationsTest, APendingReminderGoesToATransientTimerAtQuit) {
    TempDir dir;
    const fs::path program = dir.path / "timer";
    const fs::path args = dir.path / "args";
    {
        std::ofstream script(program);
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << args.string()
               << "'\n";
    }
    fs::permissions(program, fs::perms::owner_all);
    Install(program.string());
    const int id =
        desktop->Send({"Cryptsum", "come back; it's late", "default_channel_id", 5400.0, true});
    desktop->Advance(60.0);
    // The arguments file is read straight afterwards, so the program must have finished by the
    // time HandOver returns.
    desktop->HandOver();

    std::ifstream in(args);
    std::vector<std::string> got;
    for (std::string line; std::getline(in, line);) got.push_back(line);
    ASSERT_GE(got.size(), 4u);
    EXPECT_EQ(got[0], "--user");
    // Of the 5400 s delay, 60 s have passed, so the timer gets the remaining 5340 s and not the
    // original delay.
    EXPECT_NE(std::find(got.begin(), got.end(), "--on-active=5340"), got.end());
    EXPECT_NE(std::find(got.begin(), got.end(), "Notify"), got.end());
    EXPECT_NE(std::find(got.begin(), got.end(), "come back; it's late"), got.end());
    EXPECT_EQ(std::count(got.begin(), got.end(), "Cryptsum"), 2);  // application and title
    // The reminder has left this process's queue, yet its status stays Scheduled because the timer
    // is now to show it.
    EXPECT_EQ(desktop->pendingCount(), 0u);
    EXPECT_EQ(desktop->Status(id), NotificationStatus::Scheduled);
    // What the timer runs shows the same notification: run it on the test's bus.
    auto command = std::find(got.begin(), got.end(), "busctl");
    ASSERT_NE(command, got.end());
    ASSERT_EQ(*(command + 1), "--user");
    std::vector<std::string> replay(command, got.end());
    // The recorded command addresses the user's bus; swapping that one argument sends the same
    // call to the private bus.
    replay[1] = "--address=" + bus.address();
    std::vector<gchar*> argv;
    for (std::string& a : replay) argv.push_back(a.data());
    argv.push_back(nullptr);
    gint status = 0;
    ASSERT_TRUE(g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                             nullptr, nullptr, &status, nullptr));
    // g_spawn_sync succeeding only means the program ran; this checks that it also exited with
    // success.
    EXPECT_TRUE(g_spawn_check_wait_status(status, nullptr));
    ASSERT_TRUE(server->WaitForNotified(1));
    const auto notified = server->notified();
    EXPECT_EQ(notified.at(0).appName, "Cryptsum");
    EXPECT_EQ(notified.at(0).summary, "Cryptsum");
    EXPECT_EQ(notified.at(0).body, "come back; it's late");
    EXPECT_EQ(notified.at(0).icon, DesktopNotifications::kIconName);
}

TEST_F(DesktopNotificationsTest, WithoutATimerServiceTheReminderIsKeptAndLogged) {
    engine::testing::LogCapture log;
    TempDir dir;
    // The directory exists but the program does not, so starting the timer must fail.
    Install((dir.path / "no-such-program").string());
    desktop->Send({"Cryptsum", "later", "default_channel_id", 600.0, true});
    desktop->HandOver();
    // A failed handover must leave the reminder in the queue.
    EXPECT_EQ(desktop->pendingCount(), 1u);
    EXPECT_TRUE(log.Contains("it is kept")) << log.Text();
}

// No session bus at all: everything reports "unavailable" and the game's calls
// go through.
TEST(DesktopNotificationsNoBus, EverythingIsUnavailable) {
    TempDir dir;
    // The address is well formed but no socket exists there, so the connection attempt fails.
    SessionAddress address("unix:path=" + (dir.path / "nobody-listens").string());
    auto desktop = std::make_shared<DesktopNotifications>();
    EXPECT_FALSE(desktop->connected());
    EXPECT_FALSE(desktop->HasPermission(AndroidNotifications::kPostPermission));
    const int id = desktop->Send({"Cryptsum", "x", "default_channel_id", 10.0, true});
    // An id of 0 means the notification was not accepted.
    EXPECT_EQ(id, 0);
    EXPECT_EQ(desktop->Status(id), NotificationStatus::Unavailable);
    EXPECT_EQ(desktop->Status(1), NotificationStatus::Unavailable);

    NotificationService::SetCurrent(desktop);
    {
        engine::testing::SceneHarness harness;
        AndroidNotifications* android = nullptr;
        harness.Load("Boot", [&](engine::Scene&) {
            android = engine::GameObject::Create("N")->AddComponent<AndroidNotifications>();
        });
        android->RequestPermission();
        android->RegisterChannel();
        android->SendNotification("x", AndroidNotifications::TimeType::Minutes, 1.0f);
        harness.StepFrames(3);
    }
    NotificationService::SetCurrent(nullptr);
    // Neither the direct Send nor the one through the component may leave a reminder queued.
    EXPECT_EQ(desktop->pendingCount(), 0u);
}

}  // namespace
