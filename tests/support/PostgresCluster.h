#pragma once

// A throw-away PostgreSQL cluster for the tests of the PostgreSQL storage: made
// with initdb in a temporary folder, served by pg_ctl on a free loopback port
// (no Unix socket), trusted logins for one superuser, stopped and removed at
// the end. initdb refuses to run as root, so when the tests run as root the
// cluster's programs run as the user nobody through runuser, and the folder
// belongs to nobody; as any other user they run as that user. Should the test
// program die without its clean-up (a crash, kill -9), a small watcher process
// stops the cluster and removes the folder as soon as the program is gone. Header-only: only the
// PostgreSQL tests use it.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace engine::testing {

class PostgresCluster {
  public:
    static constexpr const char* kUser = "cryptsum";

    PostgresCluster() = default;
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;
    ~PostgresCluster() { Stop(); }

    /// The folder holding initdb and pg_ctl: $CRYPTSUM_PG_BIN when set, else
    /// the newest /usr/lib/postgresql/N/bin. Empty when there is none.
    static std::string FindBinaries() {
        namespace fs = std::filesystem;
        const auto usable = [](const fs::path& bin) {
            return ::access((bin / "initdb").c_str(), X_OK) == 0 &&
                   ::access((bin / "pg_ctl").c_str(), X_OK) == 0;
        };
        if (const char* given = std::getenv("CRYPTSUM_PG_BIN"); given != nullptr && *given)
            return usable(given) ? std::string(given) : std::string();
        std::error_code ec;
        int best = -1;
        std::string found;
        for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec)) {
            const std::string name = entry.path().filename().string();
            if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
            const int version = std::stoi(name);
            if (version > best && usable(entry.path() / "bin")) {
                best = version;
                found = (entry.path() / "bin").string();
            }
        }
        return found;
    }

    /// Makes and starts the cluster. Empty on success, else why not (with the
    /// end of the server's log).
    std::string Start() {
        bin_ = FindBinaries();
        if (bin_.empty()) return "no PostgreSQL server programs (initdb, pg_ctl) found";
        if (::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            if (nobody == nullptr) return "running as root, and there is no user nobody";
            runAs_ = {"runuser", "-u", "nobody", "--"};
            uid_ = nobody->pw_uid;
            gid_ = nobody->pw_gid;
        }
        std::string folder = (std::filesystem::temp_directory_path() / "cryptsum-pg-XXXXXX");
        if (::mkdtemp(folder.data()) == nullptr) return "cannot make a temporary folder";
        root_ = folder;
        if (!runAs_.empty() && ::chown(root_.c_str(), uid_, gid_) != 0)
            return "cannot hand the temporary folder to nobody";
        StartWatcher();

        const std::string data = (root_ / "data").string();
        if (Run(AsOwner({Program("initdb"), "-D", data, "-U", kUser, "-A", "trust", "-E", "UTF8",
                         "--locale=C.UTF-8", "--no-sync", "--no-instructions"})) != 0)
            return "initdb failed: " + Tail(root_ / "command.log");
        // Another program may take the free port between the look and the
        // start: try again on a new one.
        for (int attempt = 0; attempt < 5; ++attempt) {
            port_ = FreePort();
            {
                std::ofstream conf(root_ / "data" / "postgresql.conf", std::ios::app);
                // The unix socket too, in the cluster's folder, when its path
                // fits a socket address (about 100 bytes).
                const bool socket = root_.string().size() < 80;
                conf << "\nport = " << port_ << "\nlisten_addresses = '127.0.0.1'"
                     << "\nunix_socket_directories = '" << (socket ? root_.string() : "") << "'"
                     << "\nfsync = off\nsynchronous_commit = off\nfull_page_writes = off"
                        "\nshared_buffers = 16MB\nmax_connections = 60\n";
            }
            if (Run(AsOwner({Program("pg_ctl"), "-D", data, "-l", (root_ / "server.log").string(),
                             "-w", "-t", "60", "start"})) == 0 &&
                WaitUntilReady()) {
                running_ = true;
                return {};
            }
            Run(AsOwner({Program("pg_ctl"), "-D", data, "-m", "immediate", "-w", "stop"}));
        }
        return "the PostgreSQL server did not start: " + Tail(root_ / "server.log");
    }

    /// Stops the server (fast shutdown: open connections are cut) and
    /// removes the folder. Safe to call twice.
    void Stop() {
        if (running_) {
            Run(AsOwner(
                {Program("pg_ctl"), "-D", (root_ / "data").string(), "-m", "fast", "-w", "stop"}));
            running_ = false;
        }
        if (watcherPipe_ >= 0) {
            // Tells the watcher that all is done here, and waits for it so
            // that it is not left over.
            [[maybe_unused]] const ssize_t sent = ::send(watcherPipe_, "done\n", 5, MSG_NOSIGNAL);
            ::close(watcherPipe_);
            watcherPipe_ = -1;
            int status = 0;
            ::waitpid(watcher_, &status, 0);
        }
        if (!root_.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(root_, ec);
            root_.clear();
        }
    }

    /// Makes a new database, a copy of `copyOf` when given (which nobody may
    /// be connected to); returns its URL, or empty and `error` filled.
    std::string CreateDatabase(const std::string& name, std::string& error,
                               const std::string& copyOf = "") {
        std::vector<std::string> argv = {Program("createdb"),   "-h", "127.0.0.1", "-p",
                                         std::to_string(port_), "-U", kUser};
        if (!copyOf.empty()) {
            argv.push_back("-T");
            argv.push_back(copyOf);
        }
        argv.push_back(name);
        if (Run(argv) != 0) {
            error = "createdb failed: " + Tail(root_ / "command.log");
            return {};
        }
        return Url(name);
    }

    std::string Url(const std::string& database) const {
        return "postgresql://" + std::string(kUser) + "@127.0.0.1:" + std::to_string(port_) + "/" +
               database;
    }
    /// The same database through the unix socket in the cluster's folder,
    /// in libpq's form (`host` a folder); empty when the cluster has none.
    std::string SocketUrl(const std::string& database) const {
        if (root_.string().size() >= 80) return {};
        return "postgresql://" + std::string(kUser) + "@/" + database + "?host=" + root_.string() +
               "&port=" + std::to_string(port_);
    }
    int Port() const { return port_; }
    bool Running() const { return running_; }

  private:
    std::string Program(const char* name) const { return bin_ + "/" + name; }

    std::vector<std::string> AsOwner(std::vector<std::string> argv) const {
        argv.insert(argv.begin(), runAs_.begin(), runAs_.end());
        return argv;
    }

    // Runs a program (no shell), its output appended to command.log; its
    // exit status, or -1 when it could not run.
    int Run(const std::vector<std::string>& argv) const {
        const std::string log = (root_ / "command.log").string();
        const pid_t child = ::fork();
        if (child < 0) return -1;
        if (child == 0) {
            const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0666);
            if (fd >= 0) {
                ::dup2(fd, STDOUT_FILENO);
                ::dup2(fd, STDERR_FILENO);
            }
            const int null = ::open("/dev/null", O_RDONLY);
            if (null >= 0) ::dup2(null, STDIN_FILENO);
            std::vector<char*> args;
            for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
            args.push_back(nullptr);
            ::execvp(args[0], args.data());
            ::_exit(127);
        }
        int status = 0;
        if (::waitpid(child, &status, 0) != child) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // A process that waits for this program to go away (its end of the
    // connection closes), then stops the server at once and removes the folder.
    void StartWatcher() {
        // A socket pair rather than a pipe, so that the last word can be sent
        // without a SIGPIPE should the watcher be gone already.
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return;
        std::vector<std::string> stop = AsOwner(
            {Program("pg_ctl"), "-D", (root_ / "data").string(), "-m", "immediate", "-w", "stop"});
        // A line on the socket: the program cleaned up itself. End of file with
        // no line: it died. A program it had running (initdb) may still be
        // writing into the folder for a moment, so the removal is repeated
        // until the folder stays gone.
        std::string script =
            "if read _; then exit 0; fi; \"$@\" >/dev/null 2>&1;"
            " for i in 1 2 3 4 5 6 7 8 9 10; do rm -rf \"$0\"; sleep 1;"
            " [ -e \"$0\" ] || break; done";
        std::vector<std::string> argv = {"/bin/sh", "-c", script, root_.string()};
        argv.insert(argv.end(), stop.begin(), stop.end());
        const pid_t child = ::fork();
        if (child < 0) {
            ::close(fds[0]);
            ::close(fds[1]);
            return;
        }
        if (child == 0) {
            ::dup2(fds[0], STDIN_FILENO);
            const int null = ::open("/dev/null", O_WRONLY);
            if (null >= 0) {
                ::dup2(null, STDOUT_FILENO);
                ::dup2(null, STDERR_FILENO);
            }
            // Its own process group: a Ctrl-C meant for the tests leaves it
            // to do its work.
            ::setpgid(0, 0);
            std::vector<char*> args;
            for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
            args.push_back(nullptr);
            ::execv(args[0], args.data());
            ::_exit(127);
        }
        ::close(fds[0]);
        watcherPipe_ = fds[1];
        watcher_ = child;
    }

    static int FreePort() {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t size = sizeof(address);
        int port = 0;
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            port = ntohs(address.sin_port);
        if (fd >= 0) ::close(fd);
        return port;
    }

    // pg_ctl -w has seen the server up; this also waits until it takes
    // connections on the port (pg_isready), for at most a minute.
    bool WaitUntilReady() const {
        const std::string ready = Program("pg_isready");
        if (::access(ready.c_str(), X_OK) != 0) return true;
        for (int i = 0; i < 600; ++i) {
            if (Run({ready, "-q", "-h", "127.0.0.1", "-p", std::to_string(port_), "-U", kUser}) ==
                0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    static std::string Tail(const std::filesystem::path& file) {
        std::ifstream in(file);
        std::stringstream all;
        all << in.rdbuf();
        const std::string text = all.str();
        return text.size() > 2000 ? text.substr(text.size() - 2000) : text;
    }

    std::string bin_;
    std::vector<std::string> runAs_;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    std::filesystem::path root_;
    int port_ = 0;
    bool running_ = false;
    int watcherPipe_ = -1;
    pid_t watcher_ = -1;
};

/// Tests on one cluster per test program, a new database for each test.
/// Without the PostgreSQL server programs every test is skipped, saying so.
class PostgresTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (PostgresCluster::FindBinaries().empty()) return;
        cluster_ = std::make_unique<PostgresCluster>();
        startError_ = cluster_->Start();
    }
    static void TearDownTestSuite() { cluster_.reset(); }

    void SetUp() override {
        if (!cluster_)
            GTEST_SKIP() << "PostgreSQL's server programs are not installed (no initdb and "
                            "pg_ctl in $CRYPTSUM_PG_BIN or /usr/lib/postgresql/N/bin)";
        ASSERT_EQ(startError_, "");
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        std::string error;
        url = cluster_->CreateDatabase("t_" + name, error);
        ASSERT_EQ(error, "");
    }

    std::string url;
    static inline std::unique_ptr<PostgresCluster> cluster_;
    static inline std::string startError_;
};

}  // namespace engine::testing
