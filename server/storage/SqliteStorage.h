#pragma once

#include <memory>
#include <string>

#include "server/storage/Storage.h"

namespace Korvane::Cryptsum::Server {

class Database;

/// The stores on one SQLite file (Database): one server instance. Reads run
/// on a pooled connection; records are written by the file's GroupWriter,
/// which answers a write once its group is committed.
class SqliteStorage : public Storage {
  public:
    SqliteStorage(std::unique_ptr<Database> db, std::string path);
    ~SqliteStorage() override;

    AuthStore& Auth() override;
    RecordStore& Records() override;
    EventStore& Events() override;
    LogStore& Logs() override;
    PushStore& Push() override;

    std::string Describe() const override;
    bool Intact() override;
    std::string Ping() override;
    int SchemaVersion(std::string& error) override;
    int LatestVersion() const override;
    std::vector<TableRows> CountRows(std::string& error) override;
    std::string BeginServing(const ServerSettings& settings) override;
    void EndServing() override;
    std::string Summary() override;

    Database& File() { return *db_; }

  private:
    struct Stores;
    std::unique_ptr<Database> db_;
    std::string path_;
    std::unique_ptr<Stores> stores_;
};

}  // namespace Korvane::Cryptsum::Server
