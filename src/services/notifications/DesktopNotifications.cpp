/*
 * Keeps reminders in memory until they fall due and shows them with blocking D-Bus calls. An id
 * moves between three lists: Send puts it in pending_, Advance moves it to shown_ once the server
 * accepts it, and HandOver moves it to handedOver_ when an external timer takes over. Status is
 * read from those lists without asking the server. Without a connection the operations return
 * early with their failure value.
 */
#include "services/notifications/DesktopNotifications.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gio/gio.h>
#include <spdlog/spdlog.h>

namespace {

constexpr const char* kBusName = "org.freedesktop.Notifications";
constexpr const char* kObjectPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
// The calls are synchronous, so a server that doesn't reply can hold the caller for up to 10 s per
// call.
constexpr int kCallTimeoutMs = 10000;

// The service's urgency hint for an importance: low, normal or critical.
guchar Urgency(int importance) {
    // The default importance 3 falls through to 1; 2 and below give 0, 4 and above give 2.
    if (importance <= 2) return 0;
    if (importance >= 4) return 2;
    return 1;
}

}  // namespace

DesktopNotifications::DesktopNotifications(std::string timerProgram)
    : timerProgram_(std::move(timerProgram)) {
    GError* error = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (address) {
        // A private connection, not GIO's shared one, because the destructor closes it and a
        // shared connection must not be closed by one of its users. The message bus flag makes GIO
        // register with the bus, which is needed before calls to named services work.
        connection_ = g_dbus_connection_new_for_address_sync(
            address,
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        g_free(address);
    }
    if (!connection_) {
        spdlog::warn("notifications: no session bus, notifications are unavailable ({})",
                     error ? error->message : "no address");
    } else {
        // With exit-on-close set, GIO would end the process when the bus goes away; here the game
        // carries on without notifications.
        g_dbus_connection_set_exit_on_close(connection_, FALSE);
    }
    if (error) g_error_free(error);
}

DesktopNotifications::~DesktopNotifications() {
    if (connection_) {
        g_dbus_connection_close_sync(connection_, nullptr, nullptr);
        g_object_unref(connection_);
    }
}

bool DesktopNotifications::ServiceAnswers() {
    if (!connection_) return false;
    GError* error = nullptr;
    // Asking for the server's information has no visible effect, so it serves as a probe. A reply
    // of any type other than four strings also counts as a failure.
    GVariant* reply = g_dbus_connection_call_sync(
        connection_, kBusName, kObjectPath, kInterface, "GetServerInformation", nullptr,
        G_VARIANT_TYPE("(ssss)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &error);
    if (!reply) {
        spdlog::warn("notifications: the notification service does not answer ({})",
                     error ? error->message : "no reply");
        if (error) g_error_free(error);
        return false;
    }
    g_variant_unref(reply);
    return true;
}

// The permission's name plays no part in the answer. Each call is a fresh round trip to the
// server, so the result can change while the game runs.
bool DesktopNotifications::HasPermission(const std::string&) {
    return ServiceAnswers();
}

void DesktopNotifications::RequestPermission(const std::string& permission) {
    // The desktop asks nothing of the player: a service that answers may show.
    if (ServiceAnswers()) spdlog::info("notifications: {} granted by the desktop", permission);
}

void DesktopNotifications::RegisterChannel(const NotificationChannel& channel) {
    // The desktop's "channel" is the application name and icon every
    // notification carries; the channel's importance becomes its urgency.
    if (!connection_) return;
    // Read when a notification is shown or handed over, not when it is sent, so reminders already
    // waiting take on the new importance too.
    importance_ = channel.importance;
    spdlog::info("notifications: channel \"{}\" as application \"{}\", icon \"{}\"", channel.id,
                 appName_, iconName_);
}

unsigned DesktopNotifications::Show(const LocalNotification& notification) {
    if (!connection_) return 0;
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "urgency", g_variant_new_byte(Urgency(importance_)));
    g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(iconName_.c_str()));
    // g_variant_new consumes both builders, and the call below takes over the floating args, so
    // none of them is freed here. The 0 asks for a new notification instead of replacing one, and
    // -1 leaves the expiry to the server.
    GVariant* args =
        g_variant_new("(susssasa{sv}i)", appName_.c_str(), 0u, iconName_.c_str(),
                      notification.title.c_str(), notification.text.c_str(), &actions, &hints, -1);
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        connection_, kBusName, kObjectPath, kInterface, "Notify", args, G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &error);
    if (!reply) {
        spdlog::warn("notifications: could not show \"{}\" ({})", notification.text,
                     error ? error->message : "no reply");
        if (error) g_error_free(error);
        return 0;
    }
    guint32 serverId = 0;
    g_variant_get(reply, "(u)", &serverId);
    g_variant_unref(reply);
    return serverId;
}

void DesktopNotifications::Close(unsigned serverId) {
    if (!connection_) return;
    GError* error = nullptr;
    // A failure is dropped silently, since the player may already have dismissed the notification;
    // reply and error are still released.
    GVariant* reply =
        g_dbus_connection_call_sync(connection_, kBusName, kObjectPath, kInterface,
                                    "CloseNotification", g_variant_new("(u)", serverId), nullptr,
                                    G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &error);
    if (reply) g_variant_unref(reply);
    if (error) g_error_free(error);
}

void DesktopNotifications::CancelAllDisplayed() {
    for (const Shown& shown : shown_) Close(shown.serverId);
    shown_.clear();
}

void DesktopNotifications::CancelAll() {
    // After this, ids that were shown or waiting are in neither list, and Status reports them as
    // Unknown.
    CancelAllDisplayed();
    pending_.clear();
}

int DesktopNotifications::Send(const LocalNotification& notification) {
    if (!connection_) return 0;
    const int id = nextId_++;
    // A delayed notification only joins pending_, with no bus traffic until Advance finds it due.
    // Zero or negative delays are shown at once, and if that fails the caller gets 0 and the id
    // taken above is not reused.
    if (notification.secondsAhead > 0.0) {
        pending_.push_back({id, notification, notification.secondsAhead});
        return id;
    }
    const unsigned serverId = Show(notification);
    if (serverId == 0) return 0;
    shown_.push_back({id, serverId});
    return id;
}

NotificationStatus DesktopNotifications::Status(int id) {
    if (!connection_) return NotificationStatus::Unavailable;
    // A notification that came due but could not be shown is in none of the three lists, so it
    // ends as Unknown.
    if (std::any_of(pending_.begin(), pending_.end(),
                    [id](const Pending& p) { return p.id == id; }))
        return NotificationStatus::Scheduled;
    if (std::find(handedOver_.begin(), handedOver_.end(), id) != handedOver_.end())
        return NotificationStatus::Scheduled;
    if (std::any_of(shown_.begin(), shown_.end(), [id](const Shown& s) { return s.id == id; }))
        return NotificationStatus::Delivered;
    return NotificationStatus::Unknown;
}

void DesktopNotifications::Advance(double realSeconds) {
    if (pending_.empty() || realSeconds <= 0.0) return;
    std::vector<Pending> due;
    // All counters drop before any is tested: with 5 s and 2 s remaining, an advance of 3 s leaves
    // 2 and -1, and only the second is shown. The stable partition keeps those due together in the
    // order they were sent.
    for (Pending& pending : pending_) pending.remaining -= realSeconds;
    auto firstDue = std::stable_partition(pending_.begin(), pending_.end(),
                                          [](const Pending& p) { return p.remaining > 0.0; });
    // Copied out before the erase, which invalidates firstDue. Leaving pending_ before Show also
    // means that a failed one is not tried again.
    due.assign(firstDue, pending_.end());
    pending_.erase(firstDue, pending_.end());
    for (const Pending& pending : due) {
        const unsigned serverId = Show(pending.notification);
        if (serverId != 0) shown_.push_back({pending.id, serverId});
    }
}

double DesktopNotifications::SecondsUntilNextDue() const {
    double soonest = std::numeric_limits<double>::infinity();
    // With nothing pending the result stays infinity, which callers test for; the clamp below
    // keeps it from going negative.
    for (const Pending& pending : pending_) soonest = std::min(soonest, pending.remaining);
    return std::max(0.0, soonest);
}

// Runs the timer program with a busctl command that repeats the Notify call made by Show. busctl
// writes an array as a count followed by its elements, so the "0" after the text is an empty
// action list and the "1" announces a single hint, urgency, of byte type y.
bool DesktopNotifications::StartTimer(const Pending& pending) {
    // Rounded up so that the reminder never comes early, and at least 1: 89.2 s becomes 90.
    const long seconds = std::max(1L, static_cast<long>(std::ceil(pending.remaining)));
    // The timer shows it on the user's own bus when it fires, with the same
    // application name, icon and urgency as one shown by the game.
    std::vector<std::string> argv = {
        timerProgram_,
        "--user",
        "--collect",
        "--quiet",
        "--on-active=" + std::to_string(seconds),
        "--timer-property=AccuracySec=1s",
        "--description=Cryptsum reminder",
        "busctl",
        "--user",
        "call",
        "--",  // the expiry "-1" is an argument, not an option
        kBusName,
        kObjectPath,
        kInterface,
        "Notify",
        "susssasa{sv}i",
        appName_,
        "0",
        iconName_,
        pending.notification.title,
        pending.notification.text,
        "0",
        "1",
        "urgency",
        "y",
        std::to_string(Urgency(importance_)),
        "-1",
    };
    // These pointers refer to the strings in argv, which must stay unchanged until the spawn
    // returns. The null marks the end of the list.
    std::vector<gchar*> cargv;
    for (std::string& arg : argv) cargv.push_back(arg.data());
    cargv.push_back(nullptr);

    gint status = 0;
    gchar* errorOutput = nullptr;
    GError* error = nullptr;
    // Waits for the program to exit. No shell is involved, so spaces and quotes in the title or
    // text reach it as they are.
    const gboolean ran =
        g_spawn_sync(nullptr, cargv.data(), nullptr,
                     static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL),
                     nullptr, nullptr, nullptr, &errorOutput, &status, &error);
    // Launching is not enough: a non-zero exit status also counts as not started, and the reason
    // logged is then the program's own error output.
    bool started = ran && g_spawn_check_wait_status(status, nullptr);
    if (errorOutput) g_strstrip(errorOutput);
    if (!started) {
        spdlog::warn(
            "notifications: no user service manager took \"{}\" ({}); it is kept and will not "
            "show while the game is closed",
            pending.notification.text,
            error ? error->message : (errorOutput && *errorOutput ? errorOutput : "failed"));
    } else {
        spdlog::info("notifications: \"{}\" handed to the user's service manager, in {} s",
                     pending.notification.text, seconds);
    }
    g_free(errorOutput);
    if (error) g_error_free(error);
    return started;
}

void DesktopNotifications::HandOver() {
    if (!connection_) return;
    // Reminders taken by a timer leave pending_, so Advance cannot show them a second time; the
    // rest stay there and still count down if the game keeps running.
    std::vector<Pending> kept;
    for (const Pending& pending : pending_) {
        if (StartTimer(pending))
            handedOver_.push_back(pending.id);
        else
            kept.push_back(pending);
    }
    pending_ = std::move(kept);
}
