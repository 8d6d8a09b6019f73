// The server as a process: a kill -9 in the middle of a stream of writes loses no acknowledged
// entry, SIGTERM ends it cleanly with every acknowledged entry stored, what it prints never holds
// the secret, and several of them on one Redis keep one hall of fame.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "server_fixture.h"
#include "settings.h"
#include "support/score_server_process.h"

using namespace std::chrono_literals;

namespace {

class ServerProcess {
  public:
    // store: its --store. output: a file that gets the server's standard output and error, the access
    // log included (else the access log is off). secret: the BLOCKFALL_SCORE_AUTH it is given; empty:
    // none at all. extra: more options.
    explicit ServerProcess(const std::string& store, const std::string& portFile,
                           const std::string& output = "", const std::string& secret = TestSecret,
                           const std::vector<std::string>& extra = {}) {
        std::filesystem::remove(portFile);
        std::vector<std::string> options = {"--store",      store,
                                            "--port",       "0",
                                            "--port-file",  portFile,
                                            "--threads",    "2",
                                            "--access-log", output.empty() ? "off" : "-"};
        options.insert(options.end(), extra.begin(), extra.end());
        pid = SpawnScoreServer(BLOCKFALL_SCORES_EXE, options, secret, output);
        port = AwaitPortFile(pid, portFile, exitStatus);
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
        if (pid <= 0) return exitStatus;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        int status = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            const pid_t done = ::waitpid(pid, &status, WNOHANG);
            if (done == pid) {
                pid = -1;
                return exitStatus = status;
            }
            std::this_thread::sleep_for(5ms);
        }
        return -1;
    }

    pid_t pid = -1;
    uint16_t port = 0;
    int exitStatus = -1;  // once it has ended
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
        ServerProcess server("sqlite:" + db, folder / "port");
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
    ServerProcess again("sqlite:" + db, folder / "port");
    ASSERT_GT(again.port, 0);
    TestConnection c(again.port);
    auto list = c.Exchange(GetList());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->status, 200);
    EXPECT_EQ(ScoresContainerFromJson(list->body)->scores.size(), 100u);
}

std::string ReadAll(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(ServerProcess, SigtermEndsCleanlyWithEveryAcknowledgedEntryStored) {
    TempFolder folder;
    const std::string db = folder / "scores.db", output = folder / "output.txt";
    ServerProcess server("sqlite:" + db, folder / "port", output);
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
    // What it printed: the access lines and the shutdown, never the secret.
    const std::string text = ReadAll(output);
    EXPECT_NE(text.find("\"POST /score.php\" 200 "), std::string::npos) << text.substr(0, 2000);
    EXPECT_NE(text.find("stopped"), std::string::npos);
    EXPECT_EQ(text.find(TestSecret), std::string::npos);
}

// Without the setting the server runs on the game's built-in value, and says so, without printing it.
TEST(ServerProcess, WarnsWhenTheAuthorizationIsTheBuiltInOne) {
    if (const char* set = std::getenv("BLOCKFALL_SCORE_AUTH"); set && *set)
        GTEST_SKIP() << "BLOCKFALL_SCORE_AUTH is set for the tests";
    const std::string builtIn = settings::ScoreAuthorization().Reveal();
    TempFolder folder;
    const std::string output = folder / "output.txt";
    {
        ServerProcess server("sqlite:" + folder / "scores.db", folder / "port", output, "");
        ASSERT_GT(server.port, 0);
        TestConnection c(server.port);
        auto reply = c.Exchange(PostScore(ToJson(Score{Guid(1), "Ann", 5}), builtIn));
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 200);
        server.Signal(SIGTERM);
        EXPECT_NE(server.Wait(8s), -1);
    }
    const std::string text = ReadAll(output);
    EXPECT_NE(text.find("BLOCKFALL_SCORE_AUTH is not set"), std::string::npos) << text;
    EXPECT_EQ(text.find(builtIn), std::string::npos) << text;
}

// A setting that is there but is no value the game could send is a mistake of the operator's: the
// server says so and does not start, rather than run on the built-in value in its place.
TEST(ServerProcess, RefusesToStartOnAMalformedAuthorizationSetting) {
    TempFolder folder;
    const std::string output = folder / "output.txt";
    for (const std::string& bad :
         {std::string("my-own-secret"), TestSecret.substr(0, 43), TestSecret + "A", "Basic " + TestSecret}) {
        ServerProcess server("sqlite:" + folder / "scores.db", folder / "port", output, bad);
        EXPECT_EQ(server.port, 0) << bad;
        const int status = server.Wait(5s);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << bad << ": " << status;
        const std::string text = ReadAll(output);
        EXPECT_NE(text.find("BLOCKFALL_SCORE_AUTH is set but is not 44 Base64 characters"), std::string::npos)
            << text;
        EXPECT_EQ(text.find(bad), std::string::npos) << text;  // not even a wrong secret is printed
    }
}

// Three servers on one Redis, written to at the same time: each id keeps its best value whichever
// server took it, and within a second of the last write every server answers the same list.
TEST(ServerProcess, ServersSharingARedisAnswerOneListWithinASecond) {
    if (TestRedis().empty()) GTEST_SKIP() << "no Redis for the tests: ./dev test starts one";
    TempFolder folder;
    const std::vector<std::string> prefix = {
        "--redis-prefix",
        "test:" + std::to_string(::getpid()) + ":" + std::to_string(std::random_device{}()) + ":"};
    std::vector<std::unique_ptr<ServerProcess>> servers;
    servers.reserve(3);
    for (int i = 0; i < 3; ++i) {
        servers.push_back(std::make_unique<ServerProcess>(TestRedis(), folder / ("port" + std::to_string(i)),
                                                          "", TestSecret, prefix));
        ASSERT_GT(servers.back()->port, 0) << "server " << i << " did not start";
    }
    // Server i takes 30 ids of its own, and the shared id with a value of its own: 5, 9, 7.
    constexpr int PerServer = 30;
    const double shared[] = {5, 9, 7};
    std::vector<std::thread> writers;
    writers.reserve(3);
    std::atomic<int> refused{0};
    for (int i = 0; i < 3; ++i) {
        writers.emplace_back([&, i] {
            TestConnection c(servers[i]->port);
            for (int n = 0; n < PerServer; ++n) {
                auto reply = c.Exchange(PostScore(
                    Score{Guid(100 * (i + 1) + n), "S" + std::to_string(i), double(1000 * (i + 1) + n)}));
                if (!reply || reply->status != 200) ++refused;
                if (n == PerServer / 2) {
                    reply = c.Exchange(PostScore(Score{Guid(1), "Shared" + std::to_string(i), shared[i]}));
                    if (!reply || reply->status != 200) ++refused;
                }
            }
        });
    }
    for (auto& t : writers) t.join();
    ASSERT_EQ(refused.load(), 0);
    const auto lastWrite = std::chrono::steady_clock::now();

    ScoresContainer expected;
    for (int i = 2; i >= 0; --i)
        for (int n = PerServer - 1; n >= 0; --n)
            expected.scores.push_back(
                {Guid(100 * (i + 1) + n), "S" + std::to_string(i), double(1000 * (i + 1) + n)});
    expected.scores.push_back({Guid(1), "Shared1", 9});
    const std::string want = ToJson(expected);

    std::vector<std::string> seen(3);
    bool all = false;
    while (!all && std::chrono::steady_clock::now() < lastWrite + 1s) {
        all = true;
        for (int i = 0; i < 3; ++i) {
            if (seen[i] == want) continue;
            TestConnection c(servers[i]->port);
            auto list = c.Exchange(GetList());
            ASSERT_TRUE(list);
            seen[i] = list->body;
            all = all && seen[i] == want;
        }
        if (!all) std::this_thread::sleep_for(20ms);
    }
    for (int i = 0; i < 3; ++i) EXPECT_EQ(seen[i], want) << "server " << i;
}
