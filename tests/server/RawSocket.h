#pragma once

// A raw TCP client for the server tests: every byte on the wire is the test's
// choice, and answers are read without a client library's help.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "server/security/Secrets.h"

namespace Korvane::Cryptsum::Server::Testing {

/// A plain TCP connection to the server.
class Socket {
  public:
    /// `from`: the loopback address to send from (Linux answers all of
    /// 127.0.0.0/8), so that a test can play several client addresses.
    explicit Socket(int port, const char* from = nullptr) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        if (from != nullptr) {
            sockaddr_in local{};
            local.sin_family = AF_INET;
            ::inet_pton(AF_INET, from, &local.sin_addr);
            if (::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) return;
        }
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<std::uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    bool Connected() const { return connected_; }
    /// Sends all of `bytes`; false once the server has closed.
    bool Send(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }
    /// True when the server has closed the connection (end of stream or
    /// reset), waiting at most `wait`. Any answer bytes are read and dropped.
    bool ClosedWithin(std::chrono::milliseconds wait) {
        const auto end = std::chrono::steady_clock::now() + wait;
        while (std::chrono::steady_clock::now() < end) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            char buffer[4096];
            if (::recv(fd_, buffer, sizeof buffer, 0) <= 0) return true;
        }
        return false;
    }

    struct Reply {
        int status = 0;
        std::string head;  // status line and headers
        std::string body;
    };
    /// Reads one answer with a Content-Length body; status 0 when none came
    /// within 10 s.
    Reply Read() {
        Reply reply;
        std::size_t headEnd;
        while ((headEnd = pending_.find("\r\n\r\n")) == std::string::npos)
            if (!Fill()) return reply;
        reply.head = pending_.substr(0, headEnd + 2);
        pending_.erase(0, headEnd + 4);
        std::size_t length = 0;
        std::string lower = reply.head;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (std::size_t at = lower.find("content-length:"); at != std::string::npos)
            length = std::stoul(lower.substr(at + 15));
        while (pending_.size() < length)
            if (!Fill()) return reply;
        reply.body = pending_.substr(0, length);
        pending_.erase(0, length);
        std::sscanf(reply.head.c_str(), "HTTP/1.%*d %d", &reply.status);
        return reply;
    }

  private:
    bool Fill() {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 10000) <= 0) return false;
        char buffer[65536];
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        pending_.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    int fd_;
    bool connected_ = false;
    std::string pending_;
};

/// A POST of a form body to the API, with `extraHeaders` (each ending in
/// CRLF) before Content-Length.
inline std::string Post(const std::string& query, const std::string& body,
                        const std::string& extraHeaders = "") {
    return "POST /api?v=1" + query +
           " HTTP/1.1\r\nHost: test\r\nContent-Type: application/x-www-form-urlencoded\r\n" +
           extraHeaders + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

/// The envelope's error text, or "<not an envelope>".
inline std::string EnvelopeError(const std::string& body) {
    std::optional<std::string> text = Secrets::Base64Decode(body);
    if (!text) return "<not an envelope>";
    nlohmann::json json = nlohmann::json::parse(*text, nullptr, false);
    if (!json.is_object()) return "<not an envelope>";
    return json.value("Error", "");
}

}  // namespace Korvane::Cryptsum::Server::Testing
