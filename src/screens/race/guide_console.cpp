// The tutorial's state for QA scripts: which lesson's prompt is up, the layout, the freeze.
#include <ostream>

#include "platform/app/console.h"
#include "platform/core/time.h"
#include "screens/race/guide_view.h"

namespace apex {
namespace {
const bool kRegistered = [] {
    Console::Register("guide", [](const std::string&, std::ostream& out) {
        GuideView* g = PanelBase<GuideView>::Instance;
        if (!g) throw ConsoleError("no tutorial in progress");
        const char* layout = GuideView::ArrowsActive() ? "arrows" : GuideView::TiltActive() ? "tilt" : "none";
        out << "step=" << GuideView::StepName(g->step) << " layout=" << layout
            << " frozen=" << (Time::timeScale() == 0 ? 1 : 0) << "\n";
    });
    return true;
}();
}  // namespace
}  // namespace apex
