// The default store: one SQLite file in WAL mode, written through prepared statements. The file is
// held exclusively while the server runs, so a second server on the same file refuses to start.
#pragma once

#include <cstdint>
#include <string>

#include "score_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace scores {

class SqliteStore : public ScoreStore {
  public:
    // Opens (creating when missing) the file at path and its folder. fullSync: every commit waits for
    // the disk (survives a crash of the machine, not only of the server). Throws StoreError.
    explicit SqliteStore(const std::string& path, bool fullSync = false);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    std::vector<RankedScore> LoadTop(size_t n) override;
    void Apply(const std::vector<Score>& writes, std::vector<WriteOutcome>& outcomes) override;
    bool Shared() const override { return false; }
    std::string Describe() const override { return "sqlite " + path; }

  private:
    void Open();
    void Close();
    sqlite3_stmt* Prepare(const char* sql);
    void Run(sqlite3_stmt* statement);
    void Exec(const char* sql);
    [[noreturn]] void Fail(const std::string& what);

    std::string path;
    bool fullSync;
    sqlite3* db = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* rollback = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* top = nullptr;
    uint64_t lastSeq = 0;
};

}  // namespace scores
