/*
 * Passes log lines to one process-wide sink, a callable that SetSink swaps and CapturingLogSink
 * replaces for its lifetime. Info, Warning and Error all go through Write, which looks the sink up
 * on each call.
 */
#include "platform/log.h"

#include <cstdio>

namespace platform {
namespace {
void DefaultSink(LogLevel level, std::string_view message) {
    const char* tag = level == LogLevel::Info ? "info" : level == LogLevel::Warning ? "warning" : "error";
    // A string_view need not end in a zero byte, so the length goes along as the precision.
    std::fprintf(stderr, "[%s] %.*s\n", tag, static_cast<int>(message.size()), message.data());
}
Log::Sink& CurrentSink() {
    static Log::Sink sink = DefaultSink;
    return sink;
}
}  // namespace

void Log::Write(LogLevel level, std::string_view message) {
    if (auto& sink = CurrentSink()) sink(level, message);
}
void Log::Info(std::string_view message) { Write(LogLevel::Info, message); }
void Log::Warning(std::string_view message) { Write(LogLevel::Warning, message); }
void Log::Error(std::string_view message) { Write(LogLevel::Error, message); }

Log::Sink Log::SetSink(Sink sink) {
    Sink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

CapturingLogSink::CapturingLogSink() {
    previous = Log::SetSink([this](LogLevel level, std::string_view text) {
        lines.push_back({level, std::string(text)});
    });
}
// Captures that overlap must end in reverse order of creation, since each puts back the sink it
// found.
CapturingLogSink::~CapturingLogSink() { Log::SetSink(std::move(previous)); }

int CapturingLogSink::Count(LogLevel level, std::string_view text, bool prefix) const {
    int n = 0;
    for (const Line& line : lines) {
        if (line.level != level) continue;
        std::string_view t = line.text;
        // substr stops at the end of a shorter line, which then compares unequal.
        if (prefix ? t.substr(0, text.size()) == text : t == text) ++n;
    }
    return n;
}
int CapturingLogSink::Count(LogLevel level) const {
    int n = 0;
    for (const Line& line : lines) n += line.level == level;
    return n;
}

}  // namespace platform
