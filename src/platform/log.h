// The three-level log. Messages are plain text; a sink can be swapped in (tests capture lines).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class LogLevel { Info, Warning, Error };

namespace Log {
using Sink = std::function<void(LogLevel, std::string_view)>;

void Info(std::string_view message);
void Warning(std::string_view message);
void Error(std::string_view message);
void Write(LogLevel level, std::string_view message);

// Replaces the sink (the default writes to stderr); returns the previous one. An empty sink drops lines.
Sink SetSink(Sink sink);
}  // namespace Log

// Captures every line logged while it lives, then restores the previous sink.
class CapturingLogSink {
  public:
    struct Line {
        LogLevel level;
        std::string text;
    };
    CapturingLogSink();
    ~CapturingLogSink();
    CapturingLogSink(const CapturingLogSink&) = delete;
    CapturingLogSink& operator=(const CapturingLogSink&) = delete;

    const std::vector<Line>& Lines() const { return lines; }
    // Number of captured lines at the level whose text equals (or, with prefix, starts with) text.
    int Count(LogLevel level, std::string_view text, bool prefix = false) const;
    int Count(LogLevel level) const;
    void Clear() { lines.clear(); }

  private:
    std::vector<Line> lines;
    Log::Sink previous;
};

}  // namespace platform
