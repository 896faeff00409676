// The answer envelope: a payload written as text reads like one built as a
// tree, and the table Base64 matches the constant-time one.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "server/http/Envelope.h"
#include "server/security/Secrets.h"

namespace Korvane::Cryptsum::Server::Testing {
namespace {

TEST(EnvelopeTest, TextPayloadAndBothEncodersAgree) {
    ASSERT_TRUE(Secrets::Init());
    const nlohmann::ordered_json rows = {{{"Id", 1}, {"Name", "a\"b"}}, {{"Id", 2}}};
    TaskResult tree = TaskResult::Ok(rows);
    TaskResult text = TaskResult::OkText(rows.dump());
    EXPECT_EQ(Envelope::Json(text), Envelope::Json(tree));
    EXPECT_EQ(nlohmann::json::parse(Envelope::Json(text))["Payload"], nlohmann::json(rows));

    // Envelopes of consecutive lengths (every remainder of 3), and bytes that
    // the JSON writer replaces.
    for (std::string error : {"", "a", "ab", "abc", "\xff\xfe\x01", "Too Many Requests"}) {
        TaskResult failed = TaskResult::Fail(error);
        TaskResult secret = failed;
        secret.secret = true;
        EXPECT_EQ(Envelope::Encode(failed), Envelope::Encode(secret)) << error;
        EXPECT_EQ(Secrets::Base64Decode(Envelope::Encode(failed)), Envelope::Json(failed));
    }
    // Every 12-bit value in both halves of a three-byte group, through a
    // payload that is written as it is, and each length's padding.
    std::string bytes;
    for (unsigned v = 0; v < 4096; ++v) {
        const unsigned group = (v << 12) | v;
        for (int shift : {16, 8, 0}) bytes += static_cast<char>((group >> shift) & 0xff);
    }
    for (std::size_t cut : {bytes.size(), bytes.size() - 1, bytes.size() - 2}) {
        TaskResult raw = TaskResult::OkText(bytes.substr(0, cut));
        TaskResult secret = raw;
        secret.secret = true;
        EXPECT_EQ(Envelope::Encode(raw), Envelope::Encode(secret)) << cut;
    }
}

// The envelope's text is the JSON library's own writing of the object, for
// texts that need escaping or replacing and for each kind of payload.
TEST(EnvelopeTest, WrittenLikeTheJsonLibrary) {
    auto library = [](const TaskResult& r) {
        nlohmann::ordered_json body = {
            {"Success", r.success}, {"Message", r.message}, {"Error", r.error}};
        if (!r.payload.is_null()) body["Payload"] = r.payload;
        return body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    };
    for (const std::string& text :
         std::vector<std::string>{"", "OK", "say \"hi\"", "back\\slash", "tab\tnew\nline",
                                  std::string("nul\0x", 5), "\x7f", "Ol\xc3\xa9", "\xff\xfe"}) {
        TaskResult failed = TaskResult::Fail(text);
        failed.message = text;
        EXPECT_EQ(Envelope::Json(failed), library(failed)) << text;
        TaskResult tree = TaskResult::Ok({{"Name", text}, {"Rank", 3}});
        EXPECT_EQ(Envelope::Json(tree), library(tree)) << text;
    }
    const TaskResult empty = TaskResult::Ok();
    EXPECT_EQ(Envelope::Json(empty), R"({"Success":true,"Message":"OK","Error":""})");
}

}  // namespace
}  // namespace Korvane::Cryptsum::Server::Testing
