// Command-line handling shared by the game's executables: option checks whose messages are plain
// words, and one parse step that turns every usage error into one line on stderr and exit status 2.
#pragma once

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace cli_support {

// "30", "0.5", "1e-3", "86400": short and without trailing zeros.
inline std::string ShortNumber(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

// A number (what: "a number of seconds") from low (or just above it, when lowExcluded) to high.
inline CLI::Validator NumberIn(double low, double high, const std::string& what, bool lowExcluded = false) {
    std::string range = lowExcluded ? "above " + ShortNumber(low) + " and at most " + ShortNumber(high)
                                    : "from " + ShortNumber(low) + " to " + ShortNumber(high);
    return CLI::Validator(
        [=](std::string& input) -> std::string {
            errno = 0;
            char* end = nullptr;
            double value = std::strtod(input.c_str(), &end);
            bool number = !input.empty() && end && *end == '\0' && errno == 0 && std::isfinite(value);
            if (number && (lowExcluded ? value > low : value >= low) && value <= high) return "";
            return "give " + what + " " + range + ", not \"" + input + "\"";
        },
        "");
}

// A whole number from low to high (what: "a whole number").
inline CLI::Validator WholeNumberIn(unsigned long long low, unsigned long long high,
                                    const std::string& what) {
    return CLI::Validator(
        [=](std::string& input) -> std::string {
            errno = 0;
            char* end = nullptr;
            bool digits = !input.empty() && input.find_first_not_of("0123456789") == std::string::npos;
            unsigned long long value = digits ? std::strtoull(input.c_str(), &end, 10) : 0;
            if (digits && errno == 0 && value >= low && value <= high) return "";
            return "give " + what + " from " + std::to_string(low) + " to " + std::to_string(high) +
                   ", not \"" + input + "\"";
        },
        "");
}

// Parses the command line. Returns -1 when the program should go on; otherwise the exit status:
// 0 after --help or --version (printed to stdout), 2 after a usage error, told in one line on stderr.
inline int Parse(CLI::App& app, int argc, char** argv) {
    try {
        app.parse(argc, argv);
        return -1;
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return app.exit(e);
        std::string message = e.what();
        message = message.substr(0, message.find('\n'));
        std::fprintf(stderr, "%s: %s (see --help)\n", app.get_name().c_str(), message.c_str());
        return 2;
    }
}

}  // namespace cli_support
