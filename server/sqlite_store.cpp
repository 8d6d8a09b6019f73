/*
 * Keeps the entries in one SQLite file that this process holds exclusively. Open sets the
 * connection up, creates the table and its index, reads the highest arrival number into lastSeq
 * and prepares the statements that later calls reuse. Apply runs a batch as one transaction and
 * moves lastSeq forward only once the commit has succeeded. A statement is reset after each use,
 * because SQLite refuses new bindings on one that is still running.
 */
#include "sqlite_store.h"

#include <sqlite3.h>

#include <filesystem>

namespace scores {

SqliteStore::SqliteStore(const std::string& path, bool fullSync) : path(path), fullSync(fullSync) {
    try {
        Open();
    } catch (...) {
        Close();
        throw;
    }
}

void SqliteStore::Open() {
    std::error_code ec;
    // An error in making the folder is not reported here; opening the file then fails and gives
    // the message.
    if (auto folder = std::filesystem::path(path).parent_path(); !folder.empty())
        std::filesystem::create_directories(folder, ec);
    // NOMUTEX leaves out SQLite's own locking of the connection, so calls from several threads at
    // once are not allowed. A failed open can still leave a handle in db, which Fail reads for its
    // message and Close releases.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
        Fail("cannot open");
    // No waiting: a file locked by another process is reported at once as busy.
    sqlite3_busy_timeout(db, 0);
    // Held exclusively: WAL without shared memory, and no other process in the file meanwhile.
    Exec("PRAGMA locking_mode=EXCLUSIVE");
    Exec("PRAGMA journal_mode=WAL");
    // NORMAL: a commit is in the write-ahead log before its writes are acknowledged, so a crash of the
    // server loses nothing acknowledged; FULL also waits for the disk, against a crash of the machine.
    Exec(fullSync ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
    Exec(
        "CREATE TABLE IF NOT EXISTS scores (id TEXT PRIMARY KEY NOT NULL, name TEXT NOT NULL,"
        " value REAL NOT NULL, seq INTEGER NOT NULL) WITHOUT ROWID");
    // The same order as RanksBefore and the top query, so the best n rows can be read from the
    // index without a sort.
    Exec("CREATE INDEX IF NOT EXISTS scores_rank ON scores (value DESC, seq)");
    // Takes the write lock now, and keeps it (exclusive mode), so a second server fails here.
    Exec("BEGIN EXCLUSIVE");
    Exec("COMMIT");

    // Numbering goes on where the file left off: with 41 as the highest seq, the next improvement
    // gets 42. An empty table gives 0, so the first gets 1.
    sqlite3_stmt* last = Prepare("SELECT COALESCE(MAX(seq), 0) FROM scores");
    if (sqlite3_step(last) == SQLITE_ROW) lastSeq = static_cast<uint64_t>(sqlite3_column_int64(last, 0));
    sqlite3_finalize(last);

    // These come after the table is created, because preparing upsert and top needs it to exist.
    begin = Prepare("BEGIN IMMEDIATE");
    commit = Prepare("COMMIT");
    rollback = Prepare("ROLLBACK");
    // A new name replaces the old only together with a better value.
    upsert = Prepare(
        "INSERT INTO scores (id, name, value, seq) VALUES (?1, ?2, ?3, ?4) ON CONFLICT (id) DO UPDATE SET"
        " name = excluded.name, value = excluded.value, seq = excluded.seq WHERE excluded.value > "
        "scores.value");
    top = Prepare("SELECT id, name, value, seq FROM scores ORDER BY value DESC, seq LIMIT ?1");
}

SqliteStore::~SqliteStore() { Close(); }

// Statements go first, since sqlite3_close refuses to close a connection that still has some. Null
// pointers are accepted by both calls, so this also works after an Open that stopped halfway.
void SqliteStore::Close() {
    for (sqlite3_stmt** s : {&begin, &commit, &rollback, &upsert, &top}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
    sqlite3_close(db);
    db = nullptr;
}

sqlite3_stmt* SqliteStore::Prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        Fail("cannot prepare a statement");
    }
    return statement;
}

// Steps a statement to its end (rows are skipped), then resets it for the next use.
void SqliteStore::Run(sqlite3_stmt* statement) {
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    sqlite3_reset(statement);
    if (rc != SQLITE_DONE) Fail("cannot write");
}

// A fixed statement run once.
void SqliteStore::Exec(const char* sql) {
    sqlite3_stmt* statement = Prepare(sql);
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE) Fail("cannot set up");
}

// Leaves the connection open, unlike the Redis store, so later calls go on using the same handle.
void SqliteStore::Fail(const std::string& what) {
    std::string message = "score file " + path + ": " + what;
    if (db) message += std::string(": ") + sqlite3_errmsg(db);
    if (db && sqlite3_errcode(db) == SQLITE_BUSY) message += " (is another score server using it?)";
    throw StoreError(message);
}

std::vector<RankedScore> SqliteStore::LoadTop(size_t n) {
    std::vector<RankedScore> list;
    sqlite3_bind_int64(top, 1, static_cast<sqlite3_int64>(n));
    int rc;
    while ((rc = sqlite3_step(top)) == SQLITE_ROW) {
        auto text = [&](int column) {
            // The text is fetched before its length, because sqlite3_column_bytes then counts the
            // bytes of that same UTF-8 form.
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(top, column));
            return std::string(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(top, column)));
        };
        list.push_back({{text(0), text(1), sqlite3_column_double(top, 2)},
                        static_cast<uint64_t>(sqlite3_column_int64(top, 3)),
                        {}});
    }
    // Reset before the error check, so that a failed read does not leave the statement running for
    // the next call.
    sqlite3_reset(top);
    if (rc != SQLITE_DONE) Fail("cannot read");
    return list;
}

void SqliteStore::Apply(const std::vector<Score>& writes, std::vector<WriteOutcome>& outcomes) {
    outcomes.assign(writes.size(), {});
    Run(begin);
    // Counts on a local copy, so a batch that is rolled back leaves lastSeq alone and its numbers
    // are used again.
    uint64_t seq = lastSeq;
    for (size_t i = 0; i < writes.size(); ++i) {
        const Score& s = writes[i];
        // SQLITE_STATIC means the text is not copied; it belongs to writes, which outlives the
        // step.
        sqlite3_bind_text(upsert, 1, s.id.data(), static_cast<int>(s.id.size()), SQLITE_STATIC);
        sqlite3_bind_text(upsert, 2, s.name.data(), static_cast<int>(s.name.size()), SQLITE_STATIC);
        sqlite3_bind_double(upsert, 3, s.value);
        sqlite3_bind_int64(upsert, 4, static_cast<sqlite3_int64>(seq) + 1);
        const int rc = sqlite3_step(upsert);
        sqlite3_reset(upsert);
        if (rc != SQLITE_DONE) {
            // Copied before the rollback, which would replace the connection's error message.
            const std::string message = sqlite3_errmsg(db);
            sqlite3_step(rollback);
            sqlite3_reset(rollback);
            throw StoreError("score file " + path + ": cannot write: " + message);
        }
        // A value that does not beat the stored one changes no row and uses no number. From
        // lastSeq 7, a new id gets 8, a lower value gets nothing and the next improvement gets 9.
        if (sqlite3_changes(db) > 0) outcomes[i] = {true, ++seq};
    }
    const int rc = sqlite3_step(commit);
    sqlite3_reset(commit);
    if (rc != SQLITE_DONE) {
        const std::string message = sqlite3_errmsg(db);
        // SQLite may have rolled back by itself after the failed commit; autocommit is then on
        // again and there is no transaction left to undo.
        if (!sqlite3_get_autocommit(db)) {
            sqlite3_step(rollback);
            sqlite3_reset(rollback);
        }
        throw StoreError("score file " + path + ": cannot commit: " + message);
    }
    lastSeq = seq;
}

}  // namespace scores
