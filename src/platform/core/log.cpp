/*
 * Turns each message into one prefixed line and passes that same line to stderr (logcat on
 * Android), to the log file if one is open, and to a list of the latest 200. All methods share the
 * single LogState behind State(): OpenFile and CloseFile decide whether Write has a file, while
 * Recent, Contains and ClearRecent work on the list.
 */
#include "platform/core/log.h"

#include <cstdio>

#ifdef __ANDROID__
#include <android/log.h>
#endif

namespace apex {
namespace {
struct LogState {
    FILE* file = nullptr;
    bool toStderr = true;
    std::deque<std::string> recent;
};
LogState& State() {
    static LogState s;
    return s;
}
constexpr size_t kRecentLines = 200;
}  // namespace

void Log::Write(LogLevel level, std::string_view message) {
    std::string line;
    line.reserve(message.size() + 8);
    line += level == LogLevel::Info ? "[info] " : (level == LogLevel::Warning ? "[warn] " : "[error] ");
    // Newlines are escaped and carriage returns dropped, so one message stays one line in each
    // output.
    for (char c : message) {
        if (c == '\n')
            line += "\\n";
        else if (c != '\r')
            line += c;
    }
    LogState& s = State();
    if (s.toStderr) {
#ifdef __ANDROID__
        // A phone app has no terminal: its standard error goes nowhere, logcat is where we look.
        __android_log_write(level == LogLevel::Info      ? ANDROID_LOG_INFO
                            : level == LogLevel::Warning ? ANDROID_LOG_WARN
                                                         : ANDROID_LOG_ERROR,
                            "ApexDrift", line.c_str());
#else
        std::fputs(line.c_str(), stderr);
        std::fputc('\n', stderr);
#endif
    }
    if (s.file) {
        std::fputs(line.c_str(), s.file);
        std::fputc('\n', s.file);
        // Flushed per line so that text already logged survives a crash of the process.
        std::fflush(s.file);
    }
    // Moved last, as the outputs above still read `line`.
    s.recent.push_back(std::move(line));
    if (s.recent.size() > kRecentLines) s.recent.pop_front();
}

bool Log::OpenFile(const std::string& path) {
    // Any earlier file is closed first; if fopen then fails, `file` is null and Write skips it.
    CloseFile();
    State().file = std::fopen(path.c_str(), "a");
    return State().file != nullptr;
}
void Log::CloseFile() {
    if (State().file) std::fclose(State().file);
    State().file = nullptr;
}
void Log::SetStderr(bool on) { State().toStderr = on; }
const std::deque<std::string>& Log::Recent() { return State().recent; }
bool Log::Contains(std::string_view fragment) {
    for (const auto& l : State().recent)
        if (l.find(fragment) != std::string::npos) return true;
    return false;
}
void Log::ClearRecent() { State().recent.clear(); }

}  // namespace apex
