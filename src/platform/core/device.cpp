/*
 * Supplies local time as calendar fields, usable screen margins and the opening of addresses.
 * Times travel as one count of seconds: Now builds it from the local clock through DaysFromCivil,
 * and FromUnix splits it back into fields. Parse makes the same round trip to catch impossible
 * dates. While a fake time is set, Now counts on from it by Time::unscaledTime and ignores the
 * system clock.
 */
#include "platform/core/device.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <optional>

#include "platform/core/log.h"
#include "platform/core/time.h"

namespace apex {
namespace {
struct Fake {
    std::optional<int64_t> base;
    float setAt = 0;
};
Fake& F() {
    static Fake f;
    return f;
}
// Days from 1970-01-01 to a Gregorian date, negative before it. Years are counted from March so
// that the leap day comes last: 2000-03-01 gives era 5 with yoe, doy and doe all 0, hence 5 *
// 146097 - 719468 = 11017.
int64_t DaysFromCivil(int y, int m, int d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}
}  // namespace

ScreenInsets Screen::safeInsets() {
    if (reported_) return *reported_;
    ScreenInsets in;
    // Landscape only: the notch and the tightest corners sit at the left and right ends.
    if (width_ > 2 * height_) in.left = in.right = static_cast<int>(std::lround(kLongScreenInset * height_));
    return in;
}

DateTime DateTime::FromUnix(int64_t s) {
    DateTime t;
    t.unixSeconds = s;
    // Rounds down for negative input so that rem stays in 0..86399: s = -1 gives day -1 and rem
    // 86399, which is 23:59:59.
    int64_t days = s >= 0 ? s / 86400 : (s - 86399) / 86400;
    int64_t rem = s - days * 86400;
    t.hour = static_cast<int>(rem / 3600);
    t.minute = static_cast<int>(rem % 3600 / 60);
    t.second = static_cast<int>(rem % 60);
    // The remainder can be as low as -6, so 11 (4 for Thursday plus 7) keeps the sum positive: day
    // -5 gives 6, a Saturday.
    t.dayOfWeek = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
    int64_t z = days + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    t.year = static_cast<int>(yoe + era * 400 + (t.month <= 2));
    return t;
}

bool DateTime::Parse(const std::string& text, DateTime& out) {
    int y, mo, d, h, mi, s;
    char tail;
    // The final %c is there to fail: any character after the seconds makes the count 7 instead of
    // 6.
    if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6) return false;
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) return false;
    int64_t secs = DaysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s;
    out = FromUnix(secs);
    // `out` is already overwritten when this check fails, so callers must go by the return value.
    return out.day == d && out.month == mo;  // rejects 2026-02-30
}

std::string DateTime::ToString() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
    return buf;
}

DateTime Device::Now() {
    Fake& f = F();
    if (f.base) return DateTime::FromUnix(*f.base + static_cast<int64_t>(Time::unscaledTime() - f.setAt));
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    int64_t secs = DaysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) * 86400 + local.tm_hour * 3600 +
                   local.tm_min * 60 + local.tm_sec;
    return DateTime::FromUnix(secs);
}
void Device::SetFakeNow(const DateTime& t) {
    F().base = t.unixSeconds;
    F().setAt = Time::unscaledTime();
}
void Device::ClearFakeNow() { F().base.reset(); }

void Device::OpenURL(const std::string& url) {
    if (openUrl_)
        openUrl_(url);
    else
        Log::Info("OpenURL (no handler): ", url);
}

}  // namespace apex
