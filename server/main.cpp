// blockfall-scores: the hall of fame's server. See http_server.h for what it answers.
#include <signal.h>
#include <sys/resource.h>

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

#include "http_server.h"
#include "platform/log.h"
#include "settings.h"

namespace {

// The game's data folder, as the game finds it: $XDG_DATA_HOME/blockfall, else ~/.local/share/blockfall.
std::string DefaultStore() {
    namespace fs = std::filesystem;
    fs::path folder;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
        folder = fs::path(xdg) / "blockfall";
    else if (const char* home = std::getenv("HOME"); home && *home)
        folder = fs::path(home) / ".local" / "share" / "blockfall";
    else
        folder = ".";
    return "sqlite:" + (folder / "scores.db").string();
}

// More descriptors, for more open connections: the soft limit is raised to the hard one.
void RaiseDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

int Run(int argc, char** argv) {
    CLI::App cli{"blockfall-scores: the hall of fame's server (GET/POST /score.php, and a public page at /)"};
    scores::ServerOptions options;
    std::string store = DefaultStore();
    scores::StoreOptions storeOptions;
    std::string sync = "normal";
    std::string portFile;
    double idleSeconds = 30, requestSeconds = 10;
    options.threads = std::max(1u, std::min(std::thread::hardware_concurrency(), 4u));
    cli.add_option("--store", store, "sqlite:PATH or redis://HOST:PORT")->capture_default_str();
    cli.add_option("--port", options.port, "TCP port; 0 picks a free one")->capture_default_str();
    cli.add_option("--bind", options.bind, "Address to listen on")->capture_default_str();
    cli.add_option("--threads", options.threads, "Threads serving connections")
        ->check(CLI::Range(1u, 256u))
        ->capture_default_str();
    cli.add_option("--access-log", options.accessLog, "\"-\" for standard output, \"off\", or a file")
        ->capture_default_str();
    cli.add_option("--max-connections", options.maxConnections, "Open connections at most")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    cli.add_option("--idle-timeout", idleSeconds, "Seconds a connection may wait between requests")
        ->check(CLI::Range(0.001, 86400.0))  // a day at most: the milliseconds stay in range
        ->capture_default_str();
    cli.add_option("--request-timeout", requestSeconds, "Seconds to receive a request or send an answer")
        ->check(CLI::Range(0.001, 86400.0))  // a day at most: the milliseconds stay in range
        ->capture_default_str();
    cli.add_option("--redis-prefix", storeOptions.keyPrefix, "Prefix of the Redis keys")
        ->capture_default_str();
    cli.add_option("--sqlite-sync", sync,
                   "normal: an acknowledged entry survives a crash of the server; full: of the machine too")
        ->check(CLI::IsMember({"normal", "full"}))
        ->capture_default_str();
    cli.add_option(
           "--web-root", options.webRoot,
           "Serve the browser game's files from this folder at / (the hall of fame moves to /hall-of-fame)")
        ->check(CLI::ExistingDirectory)
        ->type_name("DIR");
    cli.add_option("--port-file", portFile, "Write the port listened on to this file once listening");
    cli.footer(
        "The Authorization value is the setting BLOCKFALL_SCORE_AUTH (the same one the game sends); set it "
        "in the environment to change it.");
    CLI11_PARSE(cli, argc, argv);
    options.idleTimeout = std::chrono::milliseconds(static_cast<long>(idleSeconds * 1000));
    options.requestTimeout = std::chrono::milliseconds(static_cast<long>(requestSeconds * 1000));
    const char* set = std::getenv("BLOCKFALL_SCORE_AUTH");
    if (set && *set && !settings::IsScoreAuthorizationValue(set)) {
        // Set, but not a value the game can send: the server does not stand in the built-in one, which
        // anyone with the game's source knows, for the secret its operator meant to set.
        platform::Log::Error(
            "BLOCKFALL_SCORE_AUTH is set but is not 44 Base64 characters (32 bytes); the server does not "
            "start on the built-in value instead. Make one with: head -c 32 /dev/urandom | base64");
        return 1;
    }
    options.secret = settings::ScoreAuthorization().Reveal();
    if (!set || !*set)
        platform::Log::Warning(
            "BLOCKFALL_SCORE_AUTH is not set: the game's built-in authorization value is used, which anyone "
            "with the game's source knows; set a value of your own before other machines can reach this "
            "server");
    storeOptions.fullSync = sync == "full";

    // Signals are taken by sigwait below, on this thread only: block them before any thread starts.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);
    RaiseDescriptorLimit();

    try {
        scores::StoreWorker worker(scores::OpenStore(store, storeOptions), settings::ProductName());
        scores::ScoreServer server(options, worker);
        worker.Start();
        const uint16_t port = server.Start();
        if (!portFile.empty()) {
            const std::string partial = portFile + ".tmp";
            std::ofstream(partial) << port << "\n";
            std::filesystem::rename(partial, portFile);
        }
        platform::Log::Info("blockfall-scores on http://" + options.bind + ":" + std::to_string(port) +
                            "/ with " + std::to_string(options.threads) + " threads, store " +
                            worker.Store().Describe());
        int signal = 0;
        sigwait(&stopSignals, &signal);
        platform::Log::Info("stopping");
        server.Stop();
        server.Wait();
        worker.Stop();
        platform::Log::Info("stopped");
    } catch (const std::exception& e) {
        platform::Log::Error(e.what());
        return 1;
    }
    return 0;
}

}  // namespace

// Anything the server's own handling let through still ends in one log line and status 1.
int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        platform::Log::Error(e.what());
    } catch (...) {
        platform::Log::Error("blockfall-scores stopped on an unknown error");
    }
    return 1;
}
