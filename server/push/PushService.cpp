/*
 * Registers devices under random tokens, lets them follow topics and hands out topic messages when
 * a device fetches. Requests carry the token, and the store is searched by its hash. Send checks a
 * message and gives it to the store, and the devices following the topic pick it up at their own
 * pace, each through its own cursor. That cursor moves on a later fetch, when the device names the
 * last id it has seen, so a client registers, subscribes, then repeats fetch and acknowledge.
 */
#include "server/push/PushService.h"

#include <algorithm>
#include <charconv>

#include "server/security/Secrets.h"
#include "server/storage/Storage.h"
#include "server/tasks/ErrorTexts.h"

namespace Korvane::Cryptsum::Server {

namespace {

// 24 random bytes: 32 characters of URL-safe Base64.
constexpr std::size_t kTokenBytes = 24;
constexpr std::size_t kTokenMax = 256;
constexpr std::size_t kTopicMax = 64;
// A device's last-seen time is written at most this often, so that fetching
// with nothing new writes nothing.
constexpr std::int64_t kSeenResolution = 3600;

// Empty stands for a token that is missing or too long, so the size limit applies before any
// hashing.
std::optional<std::vector<unsigned char>> TokenHash(const TaskRequest& request) {
    const std::string token = request.Param("Token");
    if (token.empty() || token.size() > kTokenMax) return std::nullopt;
    return Secrets::Hash(token);
}

}  // namespace

PushService::PushService(Storage& storage, const Clock& clock,
                         std::shared_ptr<spdlog::logger> logger)
    : store_(storage.Push()), clock_(clock), logger_(std::move(logger)) {}

std::optional<std::string> PushService::TopicName(const std::string& text) {
    constexpr std::string_view prefix = "/topics/";
    std::string name =
        text.compare(0, prefix.size(), prefix) == 0 ? text.substr(prefix.size()) : text;
    // The length is checked after the prefix is cut, and a slash is not in the allowed set:
    // "/topics/all" and "all" both give "all", while "/topics/a/b" is refused.
    if (name.empty() || name.size() > kTopicMax) return std::nullopt;
    const bool plain = std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '_' || c == '.' || c == '~';
    });
    if (!plain) return std::nullopt;
    return name;
}

TaskResult PushService::RegisterPushDevice(const SessionContext& session,
                                           const TaskRequest& request) {
    if (const auto hash = TokenHash(request)) {
        // A device that comes back with its token keeps it and its cursor.
        if (const auto device = store_.FindDevice(*hash))
            return TaskResult::Ok({{"Token", request.Param("Token")}, {"Cursor", device->cursor}});
    }
    // A missing, overlong or unknown token leads here to a new device, not to an error. The store
    // is given the hash, so this answer has to carry the token itself.
    const std::string token = Secrets::RandomToken(kTokenBytes);
    const PushDeviceRow device =
        store_.AddDevice(Secrets::Hash(token), session.appId, clock_.NowSeconds());
    logger_->info("RegisterPushDevice: device {} registered", device.id);
    return TaskResult::Ok({{"Token", token}, {"Cursor", device.cursor}});
}

TaskResult PushService::SubscribePushTopic(const TaskRequest& request) {
    const auto hash = TokenHash(request);
    if (!hash) return TaskResult::Fail(kUnknownDevice);
    const std::optional<std::string> topic = TopicName(request.Param("Topic"));
    if (!topic) return TaskResult::Fail(kInvalidTopic);
    if (!store_.Subscribe(*hash, *topic, clock_.NowSeconds()))
        return TaskResult::Fail(kUnknownDevice);
    return TaskResult::Ok({{"Topic", *topic}});
}

TaskResult PushService::FetchPushMessages(const TaskRequest& request) {
    const auto hash = TokenHash(request);
    if (!hash) return TaskResult::Fail(kUnknownDevice);
    std::int64_t after = 0;
    if (const std::string text = request.Param("After"); !text.empty()) {
        // The whole text has to be one number: "12x" stops early and a value too large for 64 bits
        // sets ec, and both are refused.
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), after);
        if (ec != std::errc() || end != text.data() + text.size() || after < 0)
            return TaskResult::Fail(ErrorTexts::kInvalidValue);
    }

    const auto device = store_.FindDevice(*hash);
    if (!device) return TaskResult::Fail(kUnknownDevice);
    // What the device says it has seen acknowledges everything up to there; an
    // id past the newest message cannot have been seen and moves nothing.
    if (after > device->cursor) after = std::min(after, store_.LastMessageId());
    // With a stored cursor of 40 and a newest message of 50, an After of 45 gives 45, and an After
    // of 30 or none gives 40.
    const std::int64_t cursor = std::max(after, device->cursor);
    const std::int64_t now = clock_.NowSeconds();
    // An acknowledgement is written at once, while a device that polls each minute with nothing
    // new is written about once an hour.
    if (cursor > device->cursor || now - device->timeSeen >= kSeenResolution)
        store_.Touch(device->id, cursor, now);

    // The one row beyond the limit only tells whether more are waiting; it is cut off below and
    // left for the next fetch.
    std::vector<PushMessageRow> rows = store_.MessagesFor(device->id, cursor, kFetchMax + 1);
    const bool more = rows.size() > static_cast<std::size_t>(kFetchMax);
    if (more) rows.resize(kFetchMax);
    nlohmann::ordered_json messages = nlohmann::ordered_json::array();
    for (const PushMessageRow& row : rows)
        messages.push_back({{"Id", row.id},
                            {"Topic", "/topics/" + row.topic},
                            {"Title", row.title},
                            {"Body", row.body},
                            {"TimeCreated", row.timeCreated}});
    // The new cursor is returned but not stored: until the device sends it back as After, the same
    // messages come again, so a lost answer can be repeated.
    return TaskResult::Ok({{"Messages", std::move(messages)},
                           {"Cursor", rows.empty() ? cursor : rows.back().id},
                           {"More", more}});
}

PushService::Sent PushService::Send(const std::string& topicText, const std::string& title,
                                    const std::string& body) {
    Sent sent;
    const std::optional<std::string> topic = TopicName(topicText);
    if (!topic) {
        sent.error = "the topic must be 1 to 64 letters, digits, '-', '_', '.' or '~'";
        return sent;
    }
    // Sizes count bytes, not characters, and an empty title is accepted while an empty body is
    // not.
    if (title.size() > kTitleMax) {
        sent.error = "the title must be at most 200 bytes";
        return sent;
    }
    if (body.empty() || body.size() > kBodyMax) {
        sent.error = "the body must be 1 to 4000 bytes";
        return sent;
    }
    PushMessageRow row;
    row.topic = *topic;
    row.title = title;
    row.body = body;
    row.timeCreated = clock_.NowSeconds();
    store_.Send(row);
    sent.id = row.id;
    sent.devices = row.devices;
    logger_->info("push message {} to topic {}: {} device(s)", sent.id, *topic, sent.devices);
    return sent;
}

}  // namespace Korvane::Cryptsum::Server
