// The server as a process: a kill -9 in the middle of a stream of writes loses no acknowledged
// entry, and SIGTERM ends it cleanly with every acknowledged entry stored.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <thread>

#include "server_fixture.h"

extern char** environ;
using namespace std::chrono_literals;

namespace {

class ServerProcess {
  public:
    explicit ServerProcess(const std::string& dbPath, const std::string& portFile) {
        std::filesystem::remove(portFile);
        std::vector<std::string> args = {
            BLOCKFALL_SCORES_EXE, "--store", "sqlite:" + dbPath, "--port", "0", "--port-file", portFile,
            "--threads",          "2",       "--access-log",     "off"};
        std::vector<char*> argv;
        argv.reserve(args.size() + 1);
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env = {"BLOCKFALL_SCORE_AUTH=" + TestSecret};
        for (char** e = environ; *e; ++e)
            if (std::string_view(*e).rfind("BLOCKFALL_SCORE_AUTH=", 0) != 0) env.push_back(*e);
        std::vector<char*> envp;
        envp.reserve(env.size() + 1);
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) pid = -1;
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (pid > 0 && std::chrono::steady_clock::now() < deadline) {
            std::ifstream file(portFile);
            if (file >> port) break;
            std::this_thread::sleep_for(10ms);
        }
    }
    ~ServerProcess() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            Wait();
        }
    }
    void Signal(int signal) { ::kill(pid, signal); }
    // The exit status, or -1 when it did not end within the timeout.
    int Wait(std::chrono::milliseconds timeout = 10s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        int status = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            const pid_t done = ::waitpid(pid, &status, WNOHANG);
            if (done == pid) {
                pid = -1;
                return status;
            }
            std::this_thread::sleep_for(5ms);
        }
        return -1;
    }

    pid_t pid = -1;
    uint16_t port = 0;
};

// Writers that post new bests on their own connections until the server goes away, keeping what was
// acknowledged.
struct WriteStream {
    explicit WriteStream(uint16_t port) {
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([this, port, t] {
                TestConnection c(port);
                for (int n = 1; !stop; ++n) {
                    const Score score{Guid(t * 1'000'000 + n), "W" + std::to_string(t), double(n)};
                    auto reply = c.Exchange(PostScore(score));
                    if (!reply) return;  // the server is gone
                    if (reply->status != 200) continue;
                    std::lock_guard lock(mutex);
                    acked.push_back(score);
                }
            });
        }
    }
    size_t Acked() {
        std::lock_guard lock(mutex);
        return acked.size();
    }
    void Join() {
        stop = true;
        for (auto& t : threads) t.join();
    }

    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::vector<Score> acked;
    std::vector<std::thread> threads;
};

// Every acknowledged entry read straight from the file; the ids missing from it.
std::vector<std::string> Missing(const std::string& dbPath, const std::vector<Score>& acked) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_stmt* find = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT value FROM scores WHERE id = ?1", -1, &find, nullptr),
              SQLITE_OK);
    std::vector<std::string> missing;
    for (const Score& s : acked) {
        sqlite3_bind_text(find, 1, s.id.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(find) != SQLITE_ROW || sqlite3_column_double(find, 0) < s.value)
            missing.push_back(s.id);
        sqlite3_reset(find);
    }
    sqlite3_finalize(find);
    sqlite3_close(db);
    return missing;
}

void WaitForAcks(WriteStream& writes, size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (writes.Acked() < count && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
}

}  // namespace

TEST(ServerProcess, KillNineDuringWritesLosesNoAcknowledgedEntry) {
    TempFolder folder;
    const std::string db = folder / "scores.db";
    for (int round = 0; round < 3; ++round) {
        ServerProcess server(db, folder / "port");
        ASSERT_GT(server.port, 0) << "the server did not start";
        WriteStream writes(server.port);
        WaitForAcks(writes, 300 + 200 * round);
        server.Signal(SIGKILL);
        EXPECT_NE(server.Wait(), -1);
        writes.Join();
        ASSERT_GT(writes.acked.size(), 0u);
        const auto missing = Missing(db, writes.acked);
        EXPECT_TRUE(missing.empty()) << missing.size() << " of " << writes.acked.size() << " lost, first "
                                     << missing.front();
    }
    // And the file serves again.
    ServerProcess again(db, folder / "port");
    ASSERT_GT(again.port, 0);
    TestConnection c(again.port);
    auto list = c.Exchange(GetList());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->status, 200);
    EXPECT_EQ(ScoresContainerFromJson(list->body)->scores.size(), 100u);
}

TEST(ServerProcess, SigtermEndsCleanlyWithEveryAcknowledgedEntryStored) {
    TempFolder folder;
    const std::string db = folder / "scores.db";
    ServerProcess server(db, folder / "port");
    ASSERT_GT(server.port, 0);
    TestConnection idle(server.port);  // an idle connection does not hold the shutdown up
    WriteStream writes(server.port);
    WaitForAcks(writes, 300);
    server.Signal(SIGTERM);
    const int status = server.Wait(8s);
    writes.Join();
    ASSERT_NE(status, -1) << "still running after SIGTERM";
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(Missing(db, writes.acked).empty());
}
