/*
 * Does all the server traffic of push messaging on one background thread. Calls from outside store
 * handlers, completions or topics under mutex_, and those that bring work wake the thread. Once
 * the dependency check has passed and a token was asked for, each pass of Run registers the device
 * if needed, subscribes to the wanted topics, fetches messages when the poll is due, and waits.
 * The steps Run calls use token_, after_ and subscribed_ without the lock because they run on its
 * thread. The token and the last message id go to the state file, so a restart continues from
 * there.
 */
#include "services/push/ServerPushClient.h"

#include <curl/curl.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "framework/web/WebEnvelope.h"
#include "framework/web/WebForm.h"

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// libcurl may deliver an answer in several pieces, hence the append; returning fewer bytes than
// were given would make it fail the transfer.
std::size_t Collect(char* data, std::size_t size, std::size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

// Aborts the exchange in flight once the client is stopping.
int AbortWhenStopping(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<std::atomic<bool>*>(stop)->load() ? 1 : 0;
}

std::chrono::steady_clock::duration Seconds(double seconds) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(std::max(0.0, seconds)));
}

}  // namespace

// One answer of the server, or none (`answered` false) when it could not be
// reached or its answer could not be read.
struct ServerPushClient::Reply {
    bool answered = false;
    bool success = false;
    std::string error;
    nlohmann::json payload;
};

ServerPushClient::ServerPushClient(Options options) : options_(std::move(options)) {
    // curl's global setup has to be done before any handle is made, and once serves all clients,
    // so it precedes the start of the thread.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    thread_ = std::thread([this] { Run(); });
}

ServerPushClient::~ServerPushClient() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex so that the thread cannot check the flag, miss the notification and
        // then go to sleep. An exchange in flight sees the flag through AbortWhenStopping, which
        // keeps the join below short.
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void ServerPushClient::RequestPermission(Done done) {
    std::lock_guard lock(mutex_);
    // The completion is run later by Run, on the client's thread and not the caller's.
    permissionDone_.push_back(std::move(done));
    work_ = true;
    wake_.notify_all();
}

void ServerPushClient::CheckAndFixDependencies(StatusDone done) {
    std::lock_guard lock(mutex_);
    dependencyDone_.push_back(std::move(done));
    work_ = true;
    wake_.notify_all();
}

void ServerPushClient::GetDefaultInstance() {}

void ServerPushClient::SetTokenReceived(TokenReceived handler) {
    std::lock_guard lock(mutex_);
    tokenReceived_ = std::move(handler);
}

void ServerPushClient::SetMessageReceived(MessageReceived handler) {
    std::lock_guard lock(mutex_);
    messageReceived_ = std::move(handler);
}

void ServerPushClient::GetToken(TokenDone done) {
    std::lock_guard lock(mutex_);
    tokenDone_.push_back(std::move(done));
    work_ = true;
    wake_.notify_all();
}

void ServerPushClient::SubscribeToTopic(const std::string& topic) {
    std::lock_guard lock(mutex_);
    // A set, so asking for the same topic twice leads to one subscription.
    wanted_.insert(topic);
    work_ = true;
    wake_.notify_all();
}

bool ServerPushClient::WaitUntil(Clock::time_point until) {
    std::unique_lock lock(mutex_);
    // Returns true both when the time is up and when new work came in, false only when stopping.
    // work_ is left set here; Run clears it when it takes the queues.
    wake_.wait_until(lock, until, [this] { return stop_.load() || work_; });
    return !stop_;
}

void ServerPushClient::Run() {
    curl_ = curl_easy_init();
    if (curl_) {
        // The session cookie of this connection, kept in memory only.
        curl_easy_setopt(curl_, CURLOPT_COOKIEFILE, "");
        // Keeps libcurl from using signals for its timeouts, which is needed when it runs in a
        // program with several threads.
        curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT, 10L);
        curl_easy_setopt(curl_, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl_, CURLOPT_XFERINFOFUNCTION, &AbortWhenStopping);
        curl_easy_setopt(curl_, CURLOPT_XFERINFODATA, &stop_);
        curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &Collect);
    }
    LoadState();

    double retry = options_.retryFirstSeconds;
    // Due at once, so the first fetch follows directly on registration.
    Clock::time_point nextPoll = Clock::now();
    while (!stop_) {
        std::vector<Done> permissions;
        std::vector<StatusDone> dependencies;
        bool wantToken = false;
        {
            std::lock_guard lock(mutex_);
            // Cleared under the same lock that empties the queues: a request arriving after this
            // sets it again, and the next WaitUntil returns at once.
            work_ = false;
            permissions.swap(permissionDone_);
            dependencies.swap(dependencyDone_);
            // The token completions are only noticed here, not taken. They stay queued through
            // failed attempts until registration succeeds.
            wantToken = !tokenDone_.empty();
        }
        tokenAsked_ = tokenAsked_ || wantToken;
        // The desktop needs no permission to receive messages.
        for (Done& done : permissions)
            if (done) done();
        if (!dependencies.empty()) {
            // Readiness means a curl handle and a configured address; the server itself is not
            // contacted for this check.
            const bool ready = curl_ != nullptr && !options_.baseAPIURL.empty();
            {
                std::lock_guard lock(mutex_);
                active_ = active_ || ready;
            }
            const PushDependencyStatus status =
                ready ? PushDependencyStatus::Available
                      : (curl_ ? PushDependencyStatus::UnavailableDisabled
                               : PushDependencyStatus::UnavailableMissing);
            for (StatusDone& done : dependencies)
                if (done) done(status);
        }
        bool active = false;
        {
            std::lock_guard lock(mutex_);
            active = active_;
        }
        if (!active || !tokenAsked_) {
            // Nothing is sent to the server before both conditions hold. The day is just a long
            // sleep, cut short when a request sets work_.
            if (!WaitUntil(Clock::now() + std::chrono::hours(24))) break;
            continue;
        }

        bool ok = registered_ || Register();
        if (ok) {
            std::vector<TokenDone> tokens;
            {
                std::lock_guard lock(mutex_);
                tokens.swap(tokenDone_);
            }
            for (TokenDone& done : tokens)
                if (done) done(true, token_);
            ok = SubscribeWanted();
        }
        // A pass woken early by new work handles that work but leaves the fetch until its time.
        if (ok && Clock::now() >= nextPoll) {
            ok = Fetch();
            if (ok) nextPoll = Clock::now() + Seconds(options_.pollSeconds);
        }
        // An exchange aborted by the destructor looks like a failure, so the loop ends here before
        // that is logged as a missing answer.
        if (stop_) break;
        if (ok) {
            retry = options_.retryFirstSeconds;
            if (!WaitUntil(nextPoll)) break;
        } else {
            // The server is down or refused: wait longer each time.
            spdlog::debug("push: no answer from the server; next try in {} s", retry);
            // With a first delay of 5 and a maximum of 60, the waits run 5, 10, 20, 40, 60, 60.
            // New work can end a wait early, but the next delay has grown all the same.
            const Clock::time_point until = Clock::now() + Seconds(retry);
            retry = std::min(retry * 2.0, options_.retryMaxSeconds);
            // Holds the fetch back as well if new work wakes the thread before the delay is over.
            nextPoll = until;
            if (!WaitUntil(until)) break;
        }
    }
    if (curl_) curl_easy_cleanup(curl_);
    curl_ = nullptr;
}

ServerPushClient::Reply ServerPushClient::Post(const std::string& task, const Fields& fields) {
    Reply reply;
    if (!curl_) return reply;
    Korvane::Selvo::WebForm form;
    for (const auto& [name, value] : fields) form.AddField(name, value);
    const std::string body = form.Encode();
    const std::string url = options_.baseAPIURL + "&task=" + task;
    std::string answer;
    curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
    // curl keeps this pointer without copying the text, so body has to live until the exchange is
    // done.
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &answer);
    curl_easy_setopt(curl_, CURLOPT_TIMEOUT, static_cast<long>(options_.requestTimeoutSeconds));
    if (curl_easy_perform(curl_) != CURLE_OK) return reply;
    // The answer is Base64 text around a JSON object. Failing to decode or parse it leaves
    // answered false, which callers treat like an unreachable server.
    const auto text = Korvane::Selvo::WebEnvelope::DecodeBase64(answer);
    if (!text) return reply;
    nlohmann::json envelope = nlohmann::json::parse(*text, nullptr, false);
    if (!envelope.is_object()) return reply;
    reply.answered = true;
    reply.success = envelope.value("Success", false);
    if (auto it = envelope.find("Error"); it != envelope.end() && it->is_string())
        reply.error = it->get<std::string>();
    if (auto it = envelope.find("Payload"); it != envelope.end()) reply.payload = *it;
    return reply;
}

bool ServerPushClient::Authorize() {
    Reply reply = Post("Authorize", {{"Username", options_.appUsername},
                                     {"Password", options_.appPassword},
                                     {"device", "desktop push client"}});
    // The session itself is the cookie held by curl_; this flag only records that the last attempt
    // was accepted, and no answer counts as no session.
    haveSession_ = reply.answered && reply.success;
    if (reply.answered && !reply.success)
        spdlog::warn("push: the server refused the app session: {}", reply.error);
    return haveSession_;
}

ServerPushClient::Reply ServerPushClient::Call(const std::string& task, Fields fields) {
    if (!haveSession_ && !Authorize()) return {};
    Reply reply = Post(task, fields);
    if (reply.answered && !reply.success && reply.error == "Not Authorized") {
        // An expired session is renewed once and the call repeated once; if the second attempt is
        // refused too, that reply goes to the caller. Post does not consume fields, so they can be
        // sent again.
        haveSession_ = false;
        if (!Authorize()) return {};
        reply = Post(task, fields);
    }
    return reply;
}

bool ServerPushClient::Register() {
    Fields fields;
    // A token from the state file is offered again so that the server can recognise the device;
    // without one, the request is for a new device.
    if (!token_.empty()) fields.emplace_back("Token", token_);
    Reply reply = Call("RegisterPushDevice", std::move(fields));
    if (!reply.answered || !reply.success || !reply.payload.is_object()) return false;
    const std::string token = reply.payload.value("Token", "");
    if (token.empty()) return false;
    // Getting the same token back means the server still knows the device, so after_ and
    // subscribed_ remain valid and no message is skipped.
    const bool renewed = token == token_;
    if (!renewed) {
        // A new device (or one the server no longer knows) starts after the
        // newest message and follows its topics again.
        token_ = token;
        after_ = reply.payload.value("Cursor", std::int64_t{0});
        subscribed_.clear();
        spdlog::info("push: this device is registered for messages");
    }
    registered_ = true;
    SaveState();
    TokenReceived handler;
    {
        std::lock_guard lock(mutex_);
        // The handler is copied and called after the lock is released, because it may call
        // SubscribeToTopic, which takes mutex_ itself. A topic added that way is picked up by
        // SubscribeWanted in the same pass.
        handler = tokenReceived_;
    }
    if (handler) handler(token_);
    return true;
}

bool ServerPushClient::SubscribeWanted() {
    std::set<std::string> wanted;
    {
        std::lock_guard lock(mutex_);
        wanted = wanted_;
    }
    for (const std::string& topic : wanted) {
        if (subscribed_.count(topic)) continue;
        Reply reply = Call("SubscribePushTopic", {{"Token", token_}, {"Topic", topic}});
        if (!reply.answered) return false;
        if (!reply.success) {
            if (reply.error == "Unknown Push Device") {
                // Makes the next pass of Run register again, after the retry delay; if that yields
                // a new token, all topics are subscribed anew.
                registered_ = false;
                return false;
            }
            spdlog::warn("push: cannot follow the topic {}: {}", topic, reply.error);
        }
        // A topic refused for another reason is recorded too, so it is not asked for on every
        // pass; it is tried again only after a new token or a restart.
        subscribed_.insert(topic);
    }
    return true;
}

bool ServerPushClient::Fetch() {
    for (;;) {
        Reply reply =
            Call("FetchPushMessages", {{"Token", token_}, {"After", std::to_string(after_)}});
        if (!reply.answered) return false;
        if (!reply.success) {
            if (reply.error == "Unknown Push Device") registered_ = false;
            return false;
        }
        MessageReceived handler;
        {
            std::lock_guard lock(mutex_);
            handler = messageReceived_;
        }
        const nlohmann::json& messages = reply.payload.value("Messages", nlohmann::json::array());
        for (const nlohmann::json& item : messages) {
            if (!item.is_object()) continue;
            PushMessage message;
            // An entry without an id counts as 0 and is skipped as already seen while after_ is 0
            // or more.
            message.id = item.value("Id", std::int64_t{0});
            // A message already seen (an answer repeated after a lost
            // acknowledgement) is not handed on again.
            if (message.id <= after_) continue;
            message.topic = item.value("Topic", "");
            message.title = item.value("Title", "");
            message.body = item.value("Body", "");
            // Moves on with each message, so ids are expected to rise within an answer: after 8
            // and 10, a 9 would be skipped.
            after_ = message.id;
            if (handler) handler(message);
        }
        // The server's cursor may run ahead of the last message but cannot move the position back:
        // from 8, a cursor of 12 gives 12 and one of 5 leaves 8.
        after_ = std::max(after_, reply.payload.value("Cursor", after_));
        // An answer without messages does not rewrite the file, even if the cursor moved.
        if (!messages.empty()) SaveState();
        ++fetches_;
        if (!reply.payload.value("More", false) || stop_) return true;
    }
}

void ServerPushClient::LoadState() {
    if (options_.stateFile.empty()) return;
    std::ifstream in(options_.stateFile);
    if (!in) return;
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json state = nlohmann::json::parse(text.str(), nullptr, false);
    // A missing or unreadable file leaves the token as it was, and Register then treats this as a
    // new device.
    if (!state.is_object()) return;
    token_ = state.value("Token", "");
    after_ = state.value("After", std::int64_t{0});
}

void ServerPushClient::SaveState() {
    if (options_.stateFile.empty()) return;
    const nlohmann::json state = {{"Token", token_}, {"After", after_}};
    // The state is written beside the real file and then renamed over it, so an interrupted write
    // leaves the previous state readable.
    std::filesystem::path temporary = options_.stateFile;
    temporary += ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        if (!out) return;
        out << state.dump() << "\n";
        if (!out) return;
    }
    // A failed rename is not reported: the client carries on with the state in memory, and the
    // next save tries again.
    std::error_code ignored;
    std::filesystem::rename(temporary, options_.stateFile, ignored);
}
