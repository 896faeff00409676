#include "server/http/HttpServer.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "server/http/ApiHandler.h"
#include "server/http/WorkPool.h"
#include "server/tasks/ErrorTexts.h"

namespace Korvane::Cryptsum::Server {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

// Connections the kernel may hold waiting for accept; bursts of new clients
// queue there instead of being refused. The kernel caps it at somaxconn.
constexpr int kListenBacklog = 4096;
// The longest request target; longer ones are refused with 414.
constexpr std::size_t kMaxTargetBytes = 8192;
// After refusing a request whose body is still arriving, the connection reads
// and drops this much more (for at most kLingerTime) before closing, so that
// the client sees the answer instead of a reset.
constexpr std::size_t kLingerBytes = 1024 * 1024;
constexpr std::chrono::seconds kLingerTime(2);

bool IsQuietEnd(const beast::error_code& ec) {
    return ec == http::error::end_of_stream || ec == beast::error::timeout ||
           ec == net::error::eof || ec == net::error::connection_reset ||
           ec == net::error::operation_aborted || ec == http::error::partial_message;
}

}  // namespace

class HttpServer::Impl {
  public:
    Impl(ApiHandler& api, const ServerSettings& settings, std::shared_ptr<spdlog::logger> logger)
        : api(api),
          settings(settings),
          logger(std::move(logger)),
          acceptor(ioc),
          pool(settings.threads, settings.queueLimit) {}

    void Accept();

    // Requests handed to the pool and not yet answered: Stop waits for them,
    // since a record write's answer comes from the writer's thread.
    void Started() {
        std::lock_guard lock(inFlightMutex);
        ++inFlight;
    }
    void Finished() {
        std::lock_guard lock(inFlightMutex);
        if (--inFlight == 0) inFlightDone.notify_all();
    }
    void AwaitAnswered() {
        std::unique_lock lock(inFlightMutex);
        inFlightDone.wait(lock, [this] { return inFlight == 0; });
    }

    ApiHandler& api;
    const ServerSettings& settings;
    std::shared_ptr<spdlog::logger> logger;
    net::io_context ioc;
    tcp::acceptor acceptor;
    std::optional<net::steady_timer> acceptRetry;
    std::vector<std::thread> threads;
    std::mutex inFlightMutex;
    std::condition_variable inFlightDone;
    std::size_t inFlight = 0;
    // Declared after the io_context: destroyed (and joined) first, so no job
    // outlives the context it posts its answer to.
    WorkPool pool;
};

namespace {

/// One client connection: reads a request within its deadlines and limits,
/// hands it to the work pool, writes the answer, and waits for the next.
class Connection : public std::enable_shared_from_this<Connection> {
  public:
    Connection(tcp::socket socket, HttpServer::Impl& server)
        : stream_(std::move(socket)), server_(server), settings_(server.settings) {}

    void Start() {
        beast::error_code ec;
        const tcp::endpoint peer = stream_.socket().remote_endpoint(ec);
        if (!ec) remote_ = peer.address().to_string();
        stream_.socket().set_option(tcp::no_delay(true), ec);
        net::dispatch(stream_.get_executor(), [self = shared_from_this()] {
            self->NewParser();
            self->ReadHeader();
        });
    }

  private:
    using Millis = std::chrono::milliseconds;

    void NewParser() {
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(settings_.maxHeaderBytes));
        parser_->body_limit(settings_.maxBodyBytes);
    }

    // Between kept-alive requests: the next one must start within the idle
    // deadline, unless it is already here (pipelined).
    void AwaitNext() {
        NewParser();
        if (buffer_.size() > 0) return ReadHeader();
        stream_.expires_after(Millis(settings_.idleTimeoutMs));
        stream_.async_read_some(buffer_.prepare(1024),
                                [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                                    if (ec) return self->Close();
                                    self->buffer_.commit(n);
                                    self->ReadHeader();
                                });
    }

    void ReadHeader() {
        stream_.expires_after(Millis(settings_.headerTimeoutMs));
        http::async_read_header(
            stream_, buffer_, *parser_,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnHeader(ec); });
    }

    void OnHeader(beast::error_code ec) {
        if (ec) return Fail(ec);
        const auto& request = parser_->get();
        std::size_t lines = 0;
        std::size_t lengths = 0;
        for (const auto& field : request) {
            ++lines;
            if (field.name() == http::field::content_length) ++lengths;
        }
        if (lines > settings_.maxHeaderCount) return Refuse(431, ErrorTexts::kRequestTooLarge);
        if (lengths > 1) return Refuse(400, ErrorTexts::kBadRequest);
        if (request.target().size() > kMaxTargetBytes)
            return Refuse(414, ErrorTexts::kRequestTooLarge);
        if (parser_->is_done()) return Dispatch();
        if (beast::iequals(request[http::field::expect], "100-continue")) {
            auto interim = std::make_shared<http::response<http::empty_body>>(
                http::status::continue_, request.version());
            stream_.expires_after(Millis(settings_.bodyTimeoutMs));
            return http::async_write(
                stream_, *interim,
                [self = shared_from_this(), interim](beast::error_code ec, std::size_t) {
                    if (ec) return self->Close();
                    self->ReadBody();
                });
        }
        ReadBody();
    }

    void ReadBody() {
        stream_.expires_after(Millis(settings_.bodyTimeoutMs));
        http::async_read(stream_, buffer_, *parser_,
                         [self = shared_from_this()](beast::error_code ec, std::size_t) {
                             if (ec) return self->Fail(ec);
                             self->Dispatch();
                         });
    }

    // A read that ended badly: a size limit gets its answer, a malformed
    // request a 400, a timeout or a vanished client just the close.
    void Fail(beast::error_code ec) {
        if (ec == http::error::header_limit) return Refuse(431, ErrorTexts::kRequestTooLarge);
        if (ec == http::error::body_limit) return Refuse(413, ErrorTexts::kRequestTooLarge);
        if (IsQuietEnd(ec)) return Close();
        Refuse(400, ErrorTexts::kBadRequest);
    }

    void Refuse(int status, const char* error) {
        std::string path;
        if (parser_) {
            const auto target = parser_->get().target();
            path = std::string(target.substr(0, target.find('?')));
        }
        Write(ApiHandler::Refusal(status, error, path), true);
    }

    void Dispatch() {
        auto& message = parser_->get();
        version_ = message.version();
        keepAlive_ = message.keep_alive();
        HttpRequest request;
        request.method = std::string(message.method_string());
        const auto target = message.target();
        const std::size_t question = target.find('?');
        request.path = std::string(target.substr(0, question));
        if (question != beast::string_view::npos)
            request.query = std::string(target.substr(question + 1));
        request.contentType = std::string(message[http::field::content_type]);
        request.cookie = std::string(message[http::field::cookie]);
        request.body = std::move(message.body());
        const auto forwarded = message["X-Forwarded-For"];
        request.remoteAddress =
            ApiHandler::ClientAddress(remote_, std::string_view(forwarded.data(), forwarded.size()),
                                      settings_.trustedProxies);
        method_ = request.method;
        path_ = request.path;

        if (std::optional<HttpAnswer> quick = server_.api.Screen(request))
            return Write(std::move(*quick));
        // While the work runs, the connection waits without a deadline.
        stream_.expires_never();
        answered_ = false;
        server_.Started();
        // A record write that may raise a record goes straight to the record
        // writer, which checks its session itself: no worker between.
        Queued direct = Queued::No;
        try {
            direct = server_.api.ServeInWriter(request, hint_, Replier(shared_from_this()));
        } catch (const std::exception& e) {
            server_.logger->error("request failed: {}", e.what());
        }
        if (direct == Queued::Yes) return;
        if (direct == Queued::Busy) return Busy();
        auto job = [self = shared_from_this(), request = std::move(request)] {
            HttpServer::Impl& server = self->server_;
            auto reply = Replier(self);
            try {
                server.api.Serve(request, reply);
            } catch (const std::exception& e) {
                server.logger->error("request failed: {}", e.what());
                reply(ApiHandler::Refusal(500, ErrorTexts::kServerError, request.path));
            }
        };
        if (!server_.pool.TryPost(std::move(job))) Busy();
    }

    // Called once, from the pool's job or from the record writer after the
    // write's group commit; the guard keeps a late failure from answering
    // twice. The posted answer takes this copy's hold on the connection, so
    // that what the writer keeps of it after Stop refers to no connection.
    static std::function<void(HttpAnswer)> Replier(std::shared_ptr<Connection> connection) {
        return [self = std::move(connection)](HttpAnswer answer) mutable {
            if (self == nullptr || self->answered_.exchange(true)) return;
            HttpServer::Impl& owner = self->server_;
            {
                // The executor's copy refers to the context's strand service:
                // it must be gone before Finished lets Stop destroy the context.
                auto executor = self->stream_.get_executor();
                net::post(executor, [self = std::move(self), answer = std::move(answer)]() mutable {
                    self->Write(std::move(answer));
                });
            }
            owner.Finished();
        };
    }

    void Busy() {
        server_.Finished();
        HttpAnswer busy = ApiHandler::Refusal(503, ErrorTexts::kServerBusy, path_);
        busy.headers.emplace_back("Retry-After", "1");
        Write(std::move(busy));
    }

    void Write(HttpAnswer answer, bool close = false) {
        auto response = std::make_shared<http::response<http::string_body>>(
            static_cast<http::status>(answer.status), version_);
        response->set(http::field::content_type, answer.contentType);
        for (const auto& [name, value] : answer.headers) response->insert(name, value);
        response->body() = std::move(answer.body);
        response->keep_alive(keepAlive_ && !close);
        response->prepare_payload();
        server_.logger->debug("{} {} {}", method_, path_, answer.status);
        // A client that does not read its answer is dropped like a slow sender.
        stream_.expires_after(Millis(settings_.bodyTimeoutMs));
        http::async_write(
            stream_, *response,
            [self = shared_from_this(), response, close](beast::error_code ec, std::size_t) {
                if (ec) return self->Close();
                if (close) return self->Linger();
                if (!response->keep_alive()) return self->Close();
                self->AwaitNext();
            });
    }

    // Ends the sending side, then drops what the client still sends for a
    // bounded time and amount, so that it reads the answer before the close.
    void Linger() {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        stream_.expires_after(kLingerTime);
        Drain();
    }

    void Drain() {
        // Made only for a connection that lingers: kept inline, it was 16 KiB
        // of every idle connection's memory (80 MB for 5,000 of them).
        if (drain_ == nullptr) drain_ = std::make_unique<char[]>(kDrainBytes);
        stream_.async_read_some(net::buffer(drain_.get(), kDrainBytes),
                                [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                                    self->drained_ += n;
                                    if (ec || self->drained_ > kLingerBytes) return self->Close();
                                    self->Drain();
                                });
    }

    void Close() {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
        stream_.close();
    }

    beast::tcp_stream stream_;
    HttpServer::Impl& server_;
    const ServerSettings& settings_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::string remote_;
    std::string method_;
    std::string path_;
    unsigned version_ = 11;
    bool keepAlive_ = true;
    std::size_t drained_ = 0;
    static constexpr std::size_t kDrainBytes = 16384;
    std::unique_ptr<char[]> drain_;
    std::atomic<bool> answered_{false};
    RecordHint hint_;
};

}  // namespace

void HttpServer::Impl::Accept() {
    acceptor.async_accept(net::make_strand(ioc), [this](beast::error_code ec, tcp::socket socket) {
        if (ec == net::error::operation_aborted || !acceptor.is_open()) return;
        if (!ec) {
            std::make_shared<Connection>(std::move(socket), *this)->Start();
            return Accept();
        }
        // Out of descriptors or memory: try again shortly instead of spinning.
        logger->warn("accept failed: {}", ec.message());
        acceptRetry.emplace(ioc, std::chrono::milliseconds(50));
        acceptRetry->async_wait([this](beast::error_code waitEc) {
            if (!waitEc) Accept();
        });
    });
}

HttpServer::HttpServer(ApiHandler& api, const ServerSettings& settings,
                       std::shared_ptr<spdlog::logger> logger)
    : impl_(std::make_unique<Impl>(api, settings, std::move(logger))) {}

HttpServer::~HttpServer() {
    Stop();
}

std::string HttpServer::Listen(const std::string& address, int port) {
    beast::error_code ec;
    const net::ip::address ip = net::ip::make_address(address, ec);
    if (ec) return "not an IP address: " + address;
    const tcp::endpoint endpoint(ip, static_cast<unsigned short>(port));
    tcp::acceptor& acceptor = impl_->acceptor;
    acceptor.open(endpoint.protocol(), ec);
    if (!ec) acceptor.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(kListenBacklog, ec);
    if (ec) {
        acceptor.close(ec);
        return "cannot bind " + address + ":" + std::to_string(port) + ": " + ec.message();
    }
    return {};
}

int HttpServer::Port() const {
    beast::error_code ec;
    const tcp::endpoint endpoint = impl_->acceptor.local_endpoint(ec);
    return ec ? 0 : endpoint.port();
}

void HttpServer::Start() {
    impl_->Accept();
    const int count = std::max(1, impl_->settings.networkThreads);
    for (int i = 0; i < count; ++i) impl_->threads.emplace_back([this] { impl_->ioc.run(); });
}

void HttpServer::Stop() {
    if (impl_->threads.empty()) return;
    impl_->ioc.stop();
    for (std::thread& t : impl_->threads) t.join();
    impl_->threads.clear();
    beast::error_code ignored;
    impl_->acceptor.close(ignored);
    // The answers still on their way are made (into the stopped context,
    // which drops them), so that none reaches a connection after this.
    impl_->AwaitAnswered();
    impl_->pool.Stop();
}

}  // namespace Korvane::Cryptsum::Server
