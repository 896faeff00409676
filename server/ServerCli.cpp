/*
 * Turns a command line into one action on the game server and returns its exit code. Run fills one
 * ServerSettings from flags, environment variables and an optional settings file, then picks a
 * route. The check, export and import commands return before the test for a missing database file,
 * while migrate, admin and push open a GameServer without starting its listener. With no
 * subcommand, Serve starts the listener and blocks until SIGINT or SIGTERM arrives.
 */
#include "server/ServerCli.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>
#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include <pthread.h>

#include "server/GameServer.h"
#include "server/admin/AdminCommands.h"
#include "server/admin/DataTransfer.h"
#include "server/admin/LevelNames.h"
#include "server/push/PushAdmin.h"
#include "server/storage/Storage.h"

namespace Korvane::Cryptsum::Server {

namespace {

// Runs the server until a signal ends it. Returns 1 when the start fails and 0 after a stop by
// signal.
int Serve(ServerSettings settings) {
    // Signals are taken by sigwait below, never by a worker thread.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Must come before the server starts: new threads inherit the signal mask of the thread that
    // creates them, so a worker made earlier could still take the signal and end the process
    // without a clean stop.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    GameServer server(std::move(settings));
    if (std::string error = server.Start(); !error.empty()) {
        spdlog::error("cannot start: {}", error);
        return 1;
    }
    // Printed only after Start has bound the address, so whoever reads the port can connect at
    // once. With --port 0 this is how the chosen port becomes known. std::endl flushes, which
    // matters when standard output is a pipe.
    std::cout << server.Port() << std::endl;
    int received = 0;
    // Blocks the main thread here. A signal that came in during the start is still pending because
    // it was blocked, so it is picked up now.
    sigwait(&signals, &received);
    spdlog::info("signal {}: stopping", received);
    // Stopped explicitly so that the listener is gone before the return; the destructor calls Stop
    // again, which does no harm.
    server.Stop();
    return 0;
}

// Connects without changing the schema and reports its version and the rows
// of every table. 0 when the schema is current, 1 when it is behind or the
// database cannot be reached.
int Check(const ServerSettings& settings, std::ostream& out, std::ostream& err) {
    // Works on a copy so that the caller's settings stay as they are. With createDatabase off,
    // looking at a mistyped path does not ask for a new file.
    ServerSettings checking = settings;
    checking.threads = 1;
    checking.createDatabase = false;
    // The setting may be a PostgreSQL URL with a password in it, so messages use the masked form.
    const std::string name = MaskPassword(settings.databasePath);
    std::string error;
    // GameServer::Open passes true as the second argument, where it applies the migrations. Here
    // it is false, so a schema that is behind can be reported as it stands.
    std::unique_ptr<Storage> storage = OpenStorage(checking, false, error);
    if (storage == nullptr) {
        err << "cannot reach the database " << name << ": " << error << "\n";
        return 1;
    }
    const int version = storage->SchemaVersion(error);
    // A negative version means the read failed, and the reason is in error.
    if (version < 0) {
        err << "cannot read the schema version of " << name << ": " << error << "\n";
        return 1;
    }
    out << "database " << name << "\nschema version " << version
        << " (this server's: " << storage->LatestVersion() << ")\n";
    // Only an older schema fails. A version above LatestVersion() passes and goes on to the row
    // counts. The version line has already been written to out, so it appears even when the result
    // is 1.
    if (version < storage->LatestVersion()) {
        err << "the schema is behind this server: run cryptsum-server migrate\n";
        return 1;
    }
    const std::vector<TableRows> counts = storage->CountRows(error);
    // Failure is told by the error text and not by an empty list.
    if (!error.empty()) {
        err << "cannot count the rows of " << name << ": " << error << "\n";
        return 1;
    }
    for (const TableRows& table : counts) out << table.table << " " << table.rows << "\n";
    return 0;
}

}  // namespace

// Registers all options and subcommands, parses once, then tries the commands in a fixed order.
// Returns 2 when the database file is missing, 1 when the database cannot be opened, and otherwise
// the result of the command or of the parser.
int ServerCli::Run(int argc, char** argv) {
    // Standard output carries only results (the port, an event id); logs go
    // to standard error.
    spdlog::set_default_logger(spdlog::stderr_color_mt("cryptsum-server"));

    // The options below hold references to these fields and to other locals of this function, and
    // parsing writes through them, so they must all outlive the parse. Ranges are not checked
    // here: GameServer::Open calls Validate() on the settings.
    ServerSettings settings;
    std::string logLevel = "info";
    CLI::App app{"Cryptsum game server"};
    // The default file name is empty, so no settings file is read unless --config names one. Keys
    // are the long option names without dashes, such as port = 8080.
    app.set_config("--config", "", "settings file (key = value lines)");
    // capture_default_str copies the field's value at this moment into the help text, so a default
    // has to be set before its option is added.
    app.add_option("--address", settings.address, "listen address")
        ->envname("CRYPTSUM_SERVER_ADDRESS")
        ->capture_default_str();
    app.add_option("--port", settings.port, "listen port; 0 picks a free one and prints it")
        ->envname("CRYPTSUM_SERVER_PORT")
        ->capture_default_str();
    // The older name of the setting, --db and CRYPTSUM_SERVER_DB, is read too.
    if (const char* old = std::getenv("CRYPTSUM_SERVER_DB"); old != nullptr && *old != '\0')
        settings.databasePath = old;
    // The older variable was stored in the field beforehand and so acts only as a default:
    // --database, --db or CRYPTSUM_SERVER_DATABASE overwrites it.
    app.add_option("--database,--db", settings.databasePath,
                   "SQLite database file, or postgresql://user@host:port/db (the password "
                   "from PGPASSFILE or PGPASSWORD rather than the URL)")
        ->envname("CRYPTSUM_SERVER_DATABASE")
        ->capture_default_str();
    app.add_flag("--create", settings.createDatabase,
                 "create the SQLite file when it does not exist (else: exit 2)")
        ->envname("CRYPTSUM_SERVER_CREATE");
    app.add_option("--wal-limit", settings.walCheckpointBytes,
                   "bytes past which the WAL is checkpointed completely and cut back")
        ->envname("CRYPTSUM_SERVER_WAL_LIMIT")
        ->capture_default_str();
    app.add_option("--session-expiry", settings.sessionExpirySeconds,
                   "seconds of idleness after which a session ends")
        ->envname("CRYPTSUM_SERVER_SESSION_EXPIRY")
        ->capture_default_str();
    app.add_option("--record-limit", settings.recordLimitDefault,
                   "FetchRecords rows when no Limit is sent")
        ->envname("CRYPTSUM_SERVER_RECORD_LIMIT")
        ->capture_default_str();
    // GameServer also hands this limit to the events page, so it bounds more than FetchRecords.
    app.add_option("--record-limit-max", settings.recordLimitMax, "most rows per FetchRecords")
        ->envname("CRYPTSUM_SERVER_RECORD_LIMIT_MAX")
        ->capture_default_str();
    app.add_option("--rate-limit", settings.rateLimitPerMinute,
                   "requests per minute per client address; 0 turns it off")
        ->envname("CRYPTSUM_SERVER_RATE_LIMIT")
        ->capture_default_str();
    app.add_option("--login-failures-per-address", settings.loginFailuresPerAddress,
                   "failed logins from one address per window; 0 turns it off")
        ->envname("CRYPTSUM_SERVER_LOGIN_FAILURES_PER_ADDRESS")
        ->capture_default_str();
    app.add_option("--login-failures-per-account", settings.loginFailuresPerAccount,
                   "failed logins on one app account per window; 0 turns it off")
        ->envname("CRYPTSUM_SERVER_LOGIN_FAILURES_PER_ACCOUNT")
        ->capture_default_str();
    app.add_option("--login-window", settings.loginWindowSeconds,
                   "seconds of the failed-login window")
        ->envname("CRYPTSUM_SERVER_LOGIN_WINDOW")
        ->capture_default_str();
    app.add_option("--new-users-per-hour", settings.newUsersPerSessionPerHour,
                   "app users one session may create in an hour")
        ->envname("CRYPTSUM_SERVER_NEW_USERS_PER_HOUR")
        ->capture_default_str();
    app.add_option("--max-body", settings.maxBodyBytes, "largest request body in bytes")
        ->envname("CRYPTSUM_SERVER_MAX_BODY")
        ->capture_default_str();
    // The check command does not use this value; it sets one thread on its own copy.
    app.add_option("--threads", settings.threads, "worker threads")
        ->envname("CRYPTSUM_SERVER_THREADS")
        ->capture_default_str();
    app.add_option("--queue-limit", settings.queueLimit,
                   "requests that may wait for a worker; more are answered 503")
        ->envname("CRYPTSUM_SERVER_QUEUE_LIMIT")
        ->capture_default_str();
    app.add_option("--network-threads", settings.networkThreads,
                   "threads reading and writing connections")
        ->envname("CRYPTSUM_SERVER_NETWORK_THREADS")
        ->capture_default_str();
    app.add_option("--header-timeout-ms", settings.headerTimeoutMs,
                   "milliseconds within which a request's headers must arrive")
        ->envname("CRYPTSUM_SERVER_HEADER_TIMEOUT_MS")
        ->capture_default_str();
    app.add_option("--body-timeout-ms", settings.bodyTimeoutMs,
                   "milliseconds within which a request's body must arrive")
        ->envname("CRYPTSUM_SERVER_BODY_TIMEOUT_MS")
        ->capture_default_str();
    app.add_option("--idle-timeout-ms", settings.idleTimeoutMs,
                   "milliseconds a kept-alive connection may wait for its next request")
        ->envname("CRYPTSUM_SERVER_IDLE_TIMEOUT_MS")
        ->capture_default_str();
    app.add_option("--max-header-bytes", settings.maxHeaderBytes,
                   "largest request line and headers in bytes")
        ->envname("CRYPTSUM_SERVER_MAX_HEADER_BYTES")
        ->capture_default_str();
    app.add_option("--max-header-count", settings.maxHeaderCount, "most header lines")
        ->envname("CRYPTSUM_SERVER_MAX_HEADER_COUNT")
        ->capture_default_str();
    app.add_option("--events-host", settings.eventsHost,
                   "base address of the events page (default: this server)")
        ->envname("CRYPTSUM_SERVER_EVENTS_HOST");
    app.add_option("--trusted-proxies", settings.trustedProxies,
                   "comma-separated IP addresses of the reverse proxies whose X-Forwarded-For "
                   "names the client (default: none, the header is ignored)")
        ->envname("CRYPTSUM_SERVER_TRUSTED_PROXIES");
    // Read only by the commands that add or edit an event.
    std::string levelsPath = LevelNames::DefaultPath();
    app.add_option("--levels", levelsPath,
                   "the game's level table (data/levels.json) naming the levels events may use")
        ->envname("CRYPTSUM_SERVER_LEVELS")
        ->capture_default_str();
    app.add_option("--log-level", logLevel, "trace, debug, info, warn, error or off")
        ->envname("CRYPTSUM_SERVER_LOG_LEVEL")
        ->capture_default_str();

    // fallthrough passes options a subcommand does not know up to its parent, so "migrate
    // --database x.db" works as well as "--database x.db migrate". Nested commands need it at
    // every level for an option to reach the top.
    CLI::App* migrate =
        app.add_subcommand("migrate", "bring the database's schema up to date, then exit")
            ->fallthrough();
    CLI::App* check =
        app.add_subcommand(
               "check", "connect, print the schema version and the rows of every table, then exit")
            ->fallthrough();
    CLI::App* exportData =
        app.add_subcommand("export",
                           "write every row to one JSON-lines file (mode 0600), then exit")
            ->fallthrough();
    std::string exportOutput;
    // required() on a subcommand's option counts only when that subcommand is given, so serving
    // does not ask for --output.
    exportData->add_option("--output", exportOutput, "the file to write")->required();
    CLI::App* importData =
        app.add_subcommand("import", "read an export into a new, empty database, then exit")
            ->fallthrough();
    std::string importInput;
    importData->add_option("--input", importInput, "the export to read")->required();
    CLI::App* admin = app.add_subcommand("admin", "manage app accounts and events")->fallthrough();
    // Exactly one subcommand must follow, so a bare "admin" is a parse error. The branches at the
    // end of this function rely on this. The app itself has no such rule, because no subcommand
    // means serve.
    admin->require_subcommand(1);
    CLI::App* account = admin->add_subcommand("account", "app accounts")->fallthrough();
    account->require_subcommand(1);
    CLI::App* accountAdd =
        account->add_subcommand("add", "add an app account; the password is read from stdin")
            ->fallthrough();
    std::string accountName;
    accountAdd->add_option("NAME", accountName, "account name")->required();

    CLI::App* event = admin->add_subcommand("event", "events")->fallthrough();
    event->require_subcommand(1);
    // Times: seconds since 1970, or ISO 8601 with a zone.
    const char* timeHelp =
        "seconds since 1970, or ISO 8601 with a zone (2026-12-25T18:00:00+01:00)";
    // Shared by add and edit, which cannot both be given, since event takes exactly one
    // subcommand.
    AdminCommands::EventFields eventFields;
    // Gives add and edit the same options. When adding, name, level and start are required; when
    // editing, none is, so a single field can be changed. End, code and description are optional
    // in both.
    auto addFields = [&](CLI::App* command, bool adding) {
        command->add_option("--name", eventFields.name, "event name")->required(adding);
        command->add_option("--level", eventFields.level, "name of the level it is played on")
            ->required(adding);
        command->add_option("--start", eventFields.start, std::string("start: ") + timeHelp)
            ->required(adding);
        command->add_option("--end", eventFields.end,
                            std::string("end: ") + timeHelp + "; none or 0: no end");
        command->add_option("--code", eventFields.code, "join code; empty: none");
        command->add_option("--description", eventFields.description, "description");
    };
    CLI::App* eventAdd =
        event->add_subcommand("add", "add an event and print its id")->fallthrough();
    addFields(eventAdd, true);
    CLI::App* eventList =
        event->add_subcommand("list", "list every event, newest start first")->fallthrough();
    // Filled by the positional ID of either edit or end.
    std::int64_t eventId = 0;
    CLI::App* eventEdit =
        event->add_subcommand("edit", "change the given fields of an event")->fallthrough();
    eventEdit->add_option("ID", eventId, "event id")->required();
    addFields(eventEdit, false);
    CLI::App* eventEnd = event->add_subcommand("end", "end a running event now")->fallthrough();
    eventEnd->add_option("ID", eventId, "event id")->required();

    CLI::App* push = app.add_subcommand("push", "push messages to devices")->fallthrough();
    push->require_subcommand(1);
    CLI::App* pushSend =
        push->add_subcommand("send",
                             "send a message to a topic and print how many devices it reached")
            ->fallthrough();
    std::string pushTopic, pushTitle, pushBody;
    pushSend->add_option("--topic", pushTopic, "topic: all, or /topics/all")->required();
    pushSend->add_option("--title", pushTitle, "title");
    pushSend->add_option("--body", pushBody, "text")->required();

    // The macro returns from this function on a parse error, and also after --help, with the exit
    // code CLI11 chooses. Code below it sees only a command line that parsed.
    CLI11_PARSE(app, argc, argv);
    // The level can be set only now that the option is parsed. spdlog turns a name it does not
    // know into off.
    spdlog::set_level(spdlog::level::from_str(logLevel));

    // Comes before the missing-file check because Check opens the database itself and reports one
    // it cannot reach with 1, not 2.
    if (check->parsed()) return Check(settings, std::cout, std::cerr);
    // Before the missing-file check: an import makes its new database.
    if (exportData->parsed())
        return RunExport(settings.databasePath, exportOutput, std::cout, std::cerr);
    if (importData->parsed())
        return RunImport(settings.databasePath, importInput, std::cout, std::cerr);

    // A mistyped path must not start an empty server with no accounts.
    std::error_code ec;
    // Applies to serving, migrate, admin and push alike. A PostgreSQL URL names no file, so it
    // skips the test. The overload with ec does not throw: a path that cannot be examined counts
    // as missing.
    if (!IsPostgresUrl(settings.databasePath) && !settings.createDatabase &&
        !std::filesystem::exists(settings.databasePath, ec)) {
        std::cerr << "the database file " << settings.databasePath
                  << " does not exist (start with --create to make a new one)\n";
        return 2;
    }

    // None of the remaining commands was given, so the program serves.
    if (!admin->parsed() && !migrate->parsed() && !push->parsed()) return Serve(settings);

    // Opened but not started: the commands below get the database and the services without binding
    // a port. Open also applies pending migrations, so an admin or push command can update the
    // schema too.
    GameServer server(settings);
    if (std::string error = server.Open(); !error.empty()) {
        std::cerr << "cannot open database: " << error << "\n";
        return 1;
    }
    // Open has already done the work; only the report is left.
    if (migrate->parsed()) {
        std::cout << "the database " << MaskPassword(settings.databasePath) << " is up to date\n";
        return 0;
    }
    // Testing send is enough, as push requires a subcommand and has no other.
    if (pushSend->parsed())
        return PushAdmin::Send(server, pushTopic, pushTitle, pushBody, std::cout, std::cerr);
    // The password comes through std::cin and so does not show up in the process list or the shell
    // history.
    if (accountAdd->parsed())
        return AdminCommands::AddAccount(server, accountName, std::cin, std::cout, std::cerr);
    if (eventAdd->parsed())
        return AdminCommands::AddEvent(server, eventFields, levelsPath, std::cout, std::cerr);
    if (eventList->parsed()) return AdminCommands::ListEvents(server, std::cout);
    if (eventEdit->parsed())
        return AdminCommands::EditEvent(server, eventId, eventFields, levelsPath, std::cout,
                                        std::cerr);
    // Only "admin event end" can reach this line, because admin, account and event each require a
    // subcommand and the others have returned. A new subcommand needs its own branch above, or it
    // would end the event with eventId, which is 0 when no ID was parsed.
    return AdminCommands::EndEvent(server, eventId, std::cout, std::cerr);
}

}  // namespace Korvane::Cryptsum::Server
