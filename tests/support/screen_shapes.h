#pragma once
// The screen shapes the game must lay out on (landscape only), and a check that every widget a
// finger can press is on screen at each of them. Use it on any screen:
//   for (const ScreenShape& s : kScreenShapes) { UseShape(s); Frame(); EXPECT_EQ(CutOff(), "") << s.name; }
#include <string>

#include "platform/core/device.h"
#include "platform/ui/screen_fit.h"

namespace apex::test {

struct ScreenShape {
    const char* name;
    int width, height;
};
inline constexpr ScreenShape kScreenShapes[] = {
    {"16:9", 1920, 1080},
    {"19.5:9", 2340, 1080},  // a long phone
    {"4:3", 1440, 1080},     // a tablet
};

inline void UseShape(const ScreenShape& s) { Screen::SetSize(s.width, s.height); }

// "" when every pressable widget is inside the screen; otherwise one line per widget that
// reaches out. With `thumbControls`, the widgets under it are checked against the safe area.
inline std::string CutOff(const GameObject* thumbControls = nullptr) {
    const RectPx area = thumbControls
                            ? SafeScreenRect()
                            : RectPx{0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    std::string out;
    for (const OffscreenWidget& w : WidgetsOutside(area, thumbControls))
        out += w.path + " at " + std::to_string(w.rect.x) + "," + std::to_string(w.rect.y) + " size " +
               std::to_string(w.rect.w) + "x" + std::to_string(w.rect.h) + "\n";
    return out;
}

}  // namespace apex::test
