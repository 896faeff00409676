#include "ServerFixture.h"

#include <spdlog/sinks/ostream_sink.h>

#include <random>

#include "server/security/Secrets.h"
#include "server/tasks/TaskDispatcher.h"

namespace Korvane::Cryptsum::Server::Testing {

TestClient::TestClient(int port) : http_("127.0.0.1", port) {
    http_.set_read_timeout(10, 0);
}

Answer TestClient::Decode(const httplib::Result& result) {
    Answer answer;
    if (!result) {
        ADD_FAILURE() << "no answer: " << httplib::to_string(result.error());
        return answer;
    }
    answer.status = result->status;
    answer.setCookie = result->get_header_value("Set-Cookie");
    if (!answer.setCookie.empty()) cookie = answer.setCookie.substr(0, answer.setCookie.find(';'));
    std::optional<std::string> text = Secrets::Base64Decode(result->body);
    if (!text) {
        ADD_FAILURE() << "answer is not Base64: " << result->body.substr(0, 200);
        return answer;
    }
    answer.envelope = nlohmann::json::parse(*text, nullptr, false);
    if (!answer.envelope.is_object()) {
        ADD_FAILURE() << "answer is not a JSON object: " << *text;
        return answer;
    }
    answer.success = answer.envelope.value("Success", false);
    answer.error = answer.envelope.value("Error", "");
    if (answer.envelope.contains("Payload")) answer.payload = answer.envelope["Payload"];
    return answer;
}

Answer TestClient::Raw(const std::string& query, const std::string& body, const std::string& type) {
    httplib::Headers headers;
    if (!cookie.empty()) headers.emplace("Cookie", cookie);
    return Decode(http_.Post(("/api?v=1" + query).c_str(), headers, body, type.c_str()));
}

Answer TestClient::Call(const std::string& query, const std::string& form) {
    std::string body = "version=1.0&device=TestDevice&interface=Linux";
    if (!form.empty()) body += "&" + form;
    return Raw(query, body, "application/x-www-form-urlencoded");
}

Answer TestClient::Authorize(const std::string& appUser, const std::string& code) {
    return Call("&task=Authorize&Username=game&Password=correct%20horse%20battery&AppUsername=" +
                appUser + "&AppPasscode=" + code + "&r=");
}

void TestClient::NewUser() {
    Answer auth = Authorize();
    ASSERT_TRUE(auth.success) << auth.error;
    Answer created = Call("&task=CreateAppUser");
    ASSERT_TRUE(created.success) << created.error;
    username = created.payload["Username"];
    passcode = created.payload["Passcode"];
}

void ServerFixture::SetUp() {
    std::random_device rd;
    dir_ = std::filesystem::temp_directory_path() /
           ("cryptsum-server-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir_);
    settings_.port = 0;
    settings_.databasePath = (dir_ / "server.db").string();
    settings_.rateLimitPerMinute = 0;
    settings_.threads = 4;
    settings_.createDatabase = true;
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(log_);
    logger_ = std::make_shared<spdlog::logger>("server-test", sink);
    logger_->set_level(spdlog::level::trace);
    StartServer();
    ASSERT_EQ(server_->Dispatcher().Auth().AddAccount(kAccount, kPassword), "");
}

void ServerFixture::StartServer() {
    server_ = std::make_unique<GameServer>(settings_, logger_, clock_);
    ASSERT_EQ(server_->Start(), "");
    port_ = server_->Port();
    ASSERT_GT(port_, 0);
}

void ServerFixture::Restart(const ServerSettings& settings) {
    server_->Stop();
    settings_ = settings;
    settings_.port = 0;
    StartServer();
}

void ServerFixture::TearDown() {
    if (server_) server_->Stop();
    server_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

std::string ServerFixture::Encode(const std::string& text) {
    return httplib::detail::encode_query_param(text);
}

}  // namespace Korvane::Cryptsum::Server::Testing
