// The bundled score server run as its own process for a test, as `./dev play` runs it: the built
// executable on a free loopback port, its SQLite file in a folder of the test's, a secret made for
// the run. The game under test is pointed at it through its settings (BLOCKFALL_SCORE_URL and
// BLOCKFALL_SCORE_AUTH); List() reads what the server holds, as the hall of fame would.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

// Starts the score server at exe with the given options as its own process. Its BLOCKFALL_SCORE_AUTH
// is secret (none at all when empty) in place of this process's; its standard output and error go to
// outputFile when one is named. The pid, or -1 when it could not be started.
inline pid_t SpawnScoreServer(const std::string& exe, const std::vector<std::string>& options,
                              const std::string& secret, const std::string& outputFile = "") {
    std::vector<std::string> args{exe};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    if (!secret.empty()) env.push_back("BLOCKFALL_SCORE_AUTH=" + secret);
    for (char** e = environ; *e; ++e)
        if (std::string_view(*e).rfind("BLOCKFALL_SCORE_AUTH=", 0) != 0) env.emplace_back(*e);
    std::vector<char*> envp;
    envp.reserve(env.size() + 1);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    if (!outputFile.empty()) {
        posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, outputFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
    }
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&files);
    return pid;
}

// The port a server started with --port-file wrote there, waited for up to ten seconds; 0 when it
// did not. A server that ends without listening has pid set to -1 and its status in exitStatus.
inline uint16_t AwaitPortFile(pid_t& pid, const std::string& portFile, int& exitStatus) {
    using namespace std::chrono_literals;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    uint16_t port = 0;
    while (pid > 0 && std::chrono::steady_clock::now() < deadline) {
        std::ifstream file(portFile);
        if (file >> port) return port;
        if (::waitpid(pid, &exitStatus, WNOHANG) == pid) pid = -1;  // it ended without listening
        std::this_thread::sleep_for(10ms);
    }
    return 0;
}

class ScoreServerProcess {
  public:
    // Starts the server at exe with its files in folder; Port() is 0 when it did not come up.
    ScoreServerProcess(const std::string& exe, const std::filesystem::path& folder,
                       std::string secretForRun = "dGhlLXdob2xlLWdhbWUtdGVzdCdzLW93bi1zZWNyZXQ=")
        : secret(std::move(secretForRun)) {
        const std::string portFile = (folder / "port").string();
        std::filesystem::remove(portFile);
        pid = SpawnScoreServer(
            exe,
            {"--store", "sqlite:" + (folder / "scores.db").string(), "--bind", "127.0.0.1", "--port", "0",
             "--port-file", portFile, "--threads", "1", "--access-log", "off"},
            secret, (folder / "server.log").string());
        int exitStatus = 0;
        port = AwaitPortFile(pid, portFile, exitStatus);
    }
    ~ScoreServerProcess() {
        if (pid <= 0) return;
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    ScoreServerProcess(const ScoreServerProcess&) = delete;
    ScoreServerProcess& operator=(const ScoreServerProcess&) = delete;

    uint16_t Port() const { return port; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port) + "/score.php"; }
    const std::string& Secret() const { return secret; }

  private:
    std::string secret;
    pid_t pid = -1;
    uint16_t port = 0;
};
