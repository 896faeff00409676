/*
 * Checks how WebEnvelope turns a raw answer body into a response, and how LogMasking hides
 * credentials in addresses and JSON. The envelope rules are a parameterized table: a body is read
 * under its return type, and the flags, texts and data are compared with the case. Binary and XML
 * answers fill other response fields and so have their own test. No network or scene is involved,
 * as these are plain functions from input to result.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/web/LogMasking.h"
#include "framework/web/WebEnvelope.h"

namespace Korvane::Selvo {
namespace {

using Json = nlohmann::ordered_json;

// Bodies of type "json" and "text" arrive Base64 encoded, so cases wrap their readable JSON in
// this; "rawjson" is passed as it is.
std::string B64(const std::string& text) {
    return WebEnvelope::EncodeBase64(text);
}

struct EnvelopeCase {
    const char* name;
    std::string returnType;
    std::string body;
    // True when the body could not be read at all. A readable refusal such as NotAuthorized has
    // isNull false and isSuccess false.
    bool isNull;
    bool isSuccess;
    std::string message;
    std::string error;
    Json json;  // expected data; null for none
};

class SelvoEnvelope : public testing::TestWithParam<EnvelopeCase> {};

TEST_P(SelvoEnvelope, ReadsAsTheServerMeansIt) {
    const EnvelopeCase& c = GetParam();
    WebEnvelope::Outcome out = WebEnvelope::Read(c.returnType, c.body);
    EXPECT_EQ(out.isNull, c.isNull);
    EXPECT_EQ(out.response.isSuccess, c.isSuccess);
    EXPECT_EQ(out.response.message, c.message);
    EXPECT_EQ(out.response.error, c.error);
    EXPECT_EQ(out.response.json, c.json) << out.response.json.dump();
}

// Data is taken from Payload before Result, and Result may also sit under Action and Response.
// Resources is added as a member when there is a payload object, giving {"a":1,"Resources":[3]},
// and becomes the data itself when it stands alone. On failure with no Error, the Message moves
// into error and message is left empty. Bodies that are empty or cannot be decoded or parsed end
// as "Request Failure". The lambda at the end makes the case names part of the test names, so they
// must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Answers, SelvoEnvelope,
    testing::Values(
        EnvelopeCase{"NotAuthorized", "json",
                     B64(R"({"Success":false,"Message":"","Error":"Not Authorized"})"), false,
                     false, "", "Not Authorized", nullptr},
        EnvelopeCase{"MessageAndResult", "json",
                     B64(R"({"Success":true,"Message":"ok","Result":[1,2]})"), false, true, "ok",
                     "", Json::array({1, 2})},
        EnvelopeCase{"PayloadWinsOverResult", "json",
                     B64(R"({"Success":true,"Message":"ok","Result":[1],"Payload":{"a":1}})"),
                     false, true, "ok", "", Json{{"a", 1}}},
        EnvelopeCase{"ActionResponseResult", "text",
                     B64(R"({"Success":true,"Action":{"Response":{"Result":7}}})"), false, true, "",
                     "", Json(7)},
        EnvelopeCase{"ResourcesJoinTheData", "json",
                     B64(R"({"Success":true,"Payload":{"a":1},"Resources":[3]})"), false, true, "",
                     "", Json{{"a", 1}, {"Resources", Json::array({3})}}},
        EnvelopeCase{"ResourcesAlone", "json", B64(R"({"Success":true,"Resources":"r"})"), false,
                     true, "", "", Json("r")},
        EnvelopeCase{"FailureMessageBecomesError", "json",
                     B64(R"({"Success":false,"Message":"Invalid Name"})"), false, false, "",
                     "Invalid Name", nullptr},
        EnvelopeCase{"RawJsonIsNotDecoded", "rawjson", R"({"Success":true,"Payload":5})", false,
                     true, "", "", Json(5)},
        EnvelopeCase{"EmptyBody", "json", "", true, false, "", "Request Failure", nullptr},
        EnvelopeCase{"NotBase64", "json", "{not base64}", true, false, "", "Request Failure",
                     nullptr},
        EnvelopeCase{"NotJson", "json", B64("<html>"), true, false, "", "Request Failure", nullptr},
        EnvelopeCase{"EmptyData", "data", "", true, false, "", "Request Failure", nullptr},
        EnvelopeCase{"BadXml", "xml", "<a><b></a>", true, false, "", "Request Failure", nullptr}),
    [](const testing::TestParamInfo<EnvelopeCase>& info) { return info.param.name; });

TEST(SelvoEnvelopeTypes, DataAndXmlBodies) {
    // The explicit length keeps the zero byte in the middle, which would otherwise end the string
    // after one byte.
    WebEnvelope::Outcome data = WebEnvelope::Read("data", std::string("\x01\x00\x02", 3));
    EXPECT_FALSE(data.isNull);
    EXPECT_TRUE(data.response.isSuccess);
    // Three bytes must come out, showing that the zero neither ends nor shortens the data.
    EXPECT_EQ(data.response.data, (std::vector<std::uint8_t>{1, 0, 2}));

    // A byte-order mark in front of an UTF-8 declaration is dropped before parsing.
    WebEnvelope::Outcome xml = WebEnvelope::Read(
        "xml", "  \xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><r k=\"v\"/>\n");
    // The leading spaces have to go as well, because an XML declaration is only allowed at the
    // very start of a document.
    ASSERT_TRUE(xml.response.isSuccess);
    ASSERT_TRUE(xml.response.xml);
    EXPECT_STREQ(xml.response.xml->child("r").attribute("k").value(), "v");
}

TEST(SelvoLogMasking, QueryCredentialsAreMasked) {
    const std::string mask = LogMasking::kMask;
    // Masking covers values in the query part only: "Password=x" in a path stays. An empty
    // Password value is replaced by the mask too, and the parameters after a masked one are kept
    // unchanged.
    struct Case {
        std::string url, shown;
    } cases[] = {
        {"http://h/api?v=1&task=Authorize&Username=game&Password=s3cret&AppUsername=Bob&"
         "AppPasscode=abc&r=",
         "http://h/api?v=1&task=Authorize&Username=game&Password=" + mask +
             "&AppUsername=Bob&AppPasscode=" + mask + "&r="},
        {"http://h/api?Password=", "http://h/api?Password=" + mask},
        {"http://h/api?v=1&task=FetchEvents", "http://h/api?v=1&task=FetchEvents"},
        {"http://h/no-query/Password=x", "http://h/no-query/Password=x"},
        // Only the exact parameter names are credentials.
        {"http://h/api?OldPassword=x&Passwords=y", "http://h/api?OldPassword=x&Passwords=y"},
    };
    for (const auto& c : cases) EXPECT_EQ(LogMasking::MaskUrl(c.url), c.shown) << c.url;
}

TEST(SelvoLogMasking, PasscodeMembersAreMaskedAtAnyDepth) {
    // One passcode is text inside an object and the other a number inside a list, so masking must
    // descend through both kinds of container and ignore the value's type.
    Json body = Json::parse(
        R"({"Success":true,"Payload":{"Username":"Bob","Passcode":"abc","L":[{"Passcode":1}]}})");
    // The result is a separate masked copy, so the caller can log it and go on using the real
    // body.
    Json shown = LogMasking::MaskBody(body);
    EXPECT_EQ(shown["Payload"]["Passcode"], LogMasking::kMask);
    EXPECT_EQ(shown["Payload"]["L"][0]["Passcode"], LogMasking::kMask);
    EXPECT_EQ(shown["Payload"]["Username"], "Bob");
    EXPECT_EQ(body["Payload"]["Passcode"], "abc");  // the original is untouched
}

}  // namespace
}  // namespace Korvane::Selvo
