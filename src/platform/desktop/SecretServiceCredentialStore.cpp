#include "platform/desktop/SecretServiceCredentialStore.h"

#include <libsecret/secret.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <spdlog/spdlog.h>

namespace platform::desktop {

namespace {

const SecretSchema* Schema() {
    static const SecretSchema schema = {
        "org.cryptsum.Credentials",
        SECRET_SCHEMA_NONE,
        {{"key", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}}};
    return &schema;
}

// Logs and frees a libsecret error; true when there was one.
bool Failed(GError* error, const char* what, const std::string& key) {
    if (!error) return false;
    spdlog::error("secret service: cannot {} credential \"{}\": {}", what, key, error->message);
    g_error_free(error);
    return true;
}

}  // namespace

bool SecretServiceCredentialStore::IsAvailable(int timeoutMs, std::string* reason) {
    // Without a session bus address, GLib may try to launch a bus and wait.
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address || !*address) {
        if (reason) *reason = "no D-Bus session";
        return false;
    }

    // A lookup that matches nothing tells whether the service answers. A
    // watchdog cancels it when the service is slow to answer or to start.
    GCancellable* cancel = g_cancellable_new();
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (!done.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return finished; })) {
            g_cancellable_cancel(cancel);
        }
    });
    GError* error = nullptr;
    gchar* found = secret_password_lookup_sync(Schema(), cancel, &error, "key",
                                               "cryptsum-availability-probe", nullptr);
    {
        std::lock_guard lock(mutex);
        finished = true;
    }
    done.notify_one();
    watchdog.join();
    g_object_unref(cancel);
    if (found) secret_password_free(found);
    if (error) {
        if (reason) *reason = error->message;
        g_error_free(error);
        return false;
    }
    return true;
}

std::optional<std::string> SecretServiceCredentialStore::Get(const std::string& key) const {
    GError* error = nullptr;
    gchar* value =
        secret_password_lookup_sync(Schema(), nullptr, &error, "key", key.c_str(), nullptr);
    if (Failed(error, "read", key) || !value) return std::nullopt;
    std::string result(value);
    secret_password_free(value);
    return result;
}

void SecretServiceCredentialStore::Set(const std::string& key, const std::string& value) {
    GError* error = nullptr;
    std::string label = "Cryptsum " + key;
    secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(),
                               nullptr, &error, "key", key.c_str(), nullptr);
    Failed(error, "store", key);
}

void SecretServiceCredentialStore::Erase(const std::string& key) {
    GError* error = nullptr;
    secret_password_clear_sync(Schema(), nullptr, &error, "key", key.c_str(), nullptr);
    Failed(error, "erase", key);
}

void SecretServiceCredentialStore::EraseAll() {
    // With no attribute given, every item of the schema matches.
    GError* error = nullptr;
    secret_password_clear_sync(Schema(), nullptr, &error, nullptr);
    Failed(error, "erase", "*");
}

}  // namespace platform::desktop
