#pragma once
// Device services the game asks for: frame-rate target, screen sleep, language, local time,
// opening an address, quitting.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace apex {

struct DateTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    int dayOfWeek = 4;        // 0 Sunday
    int64_t unixSeconds = 0;  // seconds of this local time as if it were UTC
    static DateTime FromUnix(int64_t seconds);
    static bool Parse(const std::string& text, DateTime& out);  // "YYYY-MM-DD HH:MM:SS"
    std::string ToString() const;
    int64_t DayNumber() const { return unixSeconds >= 0 ? unixSeconds / 86400 : (unixSeconds - 86399) / 86400; }
};

// Pixels at each edge of the screen a thumb cannot use well (a notch, rounded corners).
struct ScreenInsets {
    int left = 0, right = 0, top = 0, bottom = 0;
    bool operator==(const ScreenInsets&) const = default;
};

// The drawable size in pixels; the window backend keeps it current (headless: --window size).
class Screen {
public:
    static int width() { return width_; }
    static int height() { return height_; }
    static void SetSize(int w, int h) {
        width_ = w;
        height_ = h;
    }

    // What the platform reports (a phone's display cutout); without a report, a screen longer
    // than 2:1 is taken to have a notch or rounded corners at its short ends.
    static ScreenInsets safeInsets();
    static void SetReportedInsets(std::optional<ScreenInsets> insets) { reported_ = insets; }
    static constexpr float kLongScreenInset = 0.05f;  // of the height, at each short end

private:
    static inline int width_ = 1280;
    static inline int height_ = 720;
    static inline std::optional<ScreenInsets> reported_;
};

class Device {
public:
    static void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    static int targetFrameRate() { return targetFrameRate_; }
    static void SetNeverSleep(bool on) { neverSleep_ = on; }
    static bool neverSleep() { return neverSleep_; }

    // Two-letter-ish language name as the system reports it, e.g. "English", "Chinese".
    static const std::string& systemLanguage() { return systemLanguage_; }
    static void SetSystemLanguage(std::string lang) { systemLanguage_ = std::move(lang); }

    // Local wall-clock time, or the fake clock set by the console (which then runs on).
    static DateTime Now();
    static void SetFakeNow(const DateTime& t);
    static void ClearFakeNow();

    static void OpenURL(const std::string& url);
    static void SetOpenURLHandler(std::function<void(const std::string&)> h) { openUrl_ = std::move(h); }
    static void Quit() { quitRequested_ = true; }
    static bool quitRequested() { return quitRequested_; }
    static void ResetQuit() { quitRequested_ = false; }

private:
    static inline int targetFrameRate_ = 45;
    static inline bool neverSleep_ = false;
    static inline std::string systemLanguage_ = "English";
    static inline bool quitRequested_ = false;
    static inline std::function<void(const std::string&)> openUrl_;
};

}  // namespace apex
