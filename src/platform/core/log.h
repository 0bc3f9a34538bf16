#pragma once
// One line per message: to stderr, to the log file in the profile folder, and to a small ring
// buffer the developer overlay and tests read.
#include <deque>
#include <sstream>
#include <string>
#include <string_view>

namespace apex {

enum class LogLevel { Info, Warning, Error };

class Log {
public:
    template <class... A>
    static void Info(const A&... a) {
        Write(LogLevel::Info, Concat(a...));
    }
    template <class... A>
    static void Warn(const A&... a) {
        Write(LogLevel::Warning, Concat(a...));
    }
    template <class... A>
    static void Error(const A&... a) {
        Write(LogLevel::Error, Concat(a...));
    }

    static void Write(LogLevel level, std::string_view message);

    // Opens (appends to) the log file; returns false when it cannot be opened.
    static bool OpenFile(const std::string& path);
    static void CloseFile();
    static void SetStderr(bool on);
    static const std::deque<std::string>& Recent();   // newest last
    static bool Contains(std::string_view fragment);  // any recent line contains it
    static void ClearRecent();

    template <class... A>
    static std::string Concat(const A&... a) {
        std::ostringstream os;
        (os << ... << a);
        return os.str();
    }
};

}  // namespace apex
