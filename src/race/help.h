#pragma once
// Race times as the HUD and the results write them: mm:ss.hh, truncated to the hundredth.
#include <cstdio>
#include <string>

namespace apex {

struct Help {
    static int Centis(float elapsed) { return static_cast<int>(elapsed * 100.f); }
    static int Minutes(float elapsed) { return Centis(elapsed) / 6000; }
    static int Seconds(float elapsed) { return (Centis(elapsed) % 6000) / 100; }
    static int Hundredths(float elapsed) { return Centis(elapsed) % 100; }
    static std::string FormatSeconds(float elapsed) {
        char b[32];
        std::snprintf(b, sizeof b, "%02d:%02d.%02d", Minutes(elapsed), Seconds(elapsed), Hundredths(elapsed));
        return b;
    }
    // A number with at least `digits` digits, leading zeros ("00", "000" formats).
    static std::string Digits(long v, int digits) {
        char b[32];
        std::snprintf(b, sizeof b, "%0*ld", digits, v);
        return b;
    }
};

}  // namespace apex
