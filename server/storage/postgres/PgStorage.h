#pragma once

#include <memory>
#include <string>

#include "server/storage/Storage.h"

namespace Korvane::Cryptsum::Server {

class PgDatabase;

/// The stores on a PostgreSQL database that several server instances share.
/// Every operation is one transaction on a pooled connection, run on the
/// calling thread, with two exceptions. A record write that may raise a
/// record goes to the instance's one record writer (its own connection),
/// which commits the writes that arrive together in one transaction, checking
/// the sessions of those handed over unchecked, and answers each once the
/// commit returned. A session read with the player's record may be run by
/// another waiting worker, in one statement with the reads asked for at the
/// same time. The isolation of each is given where its SQL is
/// (server/storage/postgres/Pg*Repository.h); a transaction that a
/// concurrent one aborts runs again.
class PgStorage : public Storage {
  public:
    /// Connects to `url` with `poolSize` connections, applying the pending
    /// migrations unless `migrate` is false. Null with `error` filled (never
    /// holding the password) on failure.
    static std::unique_ptr<PgStorage> Open(const std::string& url, int poolSize, bool migrate,
                                           std::string& error);
    ~PgStorage() override;

    AuthStore& Auth() override;
    RecordStore& Records() override;
    EventStore& Events() override;
    LogStore& Logs() override;
    PushStore& Push() override;

    std::string Describe() const override;
    std::string Ping() override;
    int SchemaVersion(std::string& error) override;
    int LatestVersion() const override;
    std::vector<TableRows> CountRows(std::string& error) override;
    std::string BeginServing(const ServerSettings& settings) override;
    void EndServing() override;
    std::string Summary() override;

  private:
    struct Stores;
    PgStorage() = default;
    std::unique_ptr<PgDatabase> db_;
    std::unique_ptr<PgDatabase> writerDb_;
    std::string url_;
    std::unique_ptr<Stores> stores_;
};

}  // namespace Korvane::Cryptsum::Server
