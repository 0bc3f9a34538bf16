// QA console: `ads has` asks for a rewarded video (and so starts a load), `ads watch NAME`
// requests one the way a screen does (the reward only writes a log line), `ads settle` runs
// frames until the local SDK has delivered everything it owes (wall-clock time in a window, frames headless).
#include <algorithm>
#include <chrono>
#include <ostream>
#include <thread>

#include "ads/ads_control.h"
#include "ads/app_manager.h"
#include "platform/app/console.h"
#include "platform/app/game_loop.h"
#include "platform/core/device.h"
#include "platform/core/log.h"
#include "platform/sdk/local_sdks.h"
#include "platform/sdk/main_thread.h"

namespace apex {
namespace {
constexpr auto kSettleLimit = std::chrono::seconds(10);

void Settle() {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + kSettleLimit;
    int quiet = 0;
    while (quiet < 3) {
        if (Clock::now() > end) throw ConsoleError("the SDK still owes notices after 10 s");
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        LocalAdvertSdk* sdk = LocalSdks::advert();
        const bool idle = MainThread::Pending() == 0 && (!sdk || sdk->worker().Waiting() == 0);
        quiet = idle ? quiet + 1 : 0;
        GameLoop::Step(1.f / static_cast<float>(std::max(1, Device::targetFrameRate())));
    }
}

const bool registered = [] {
    Console::Register("ads", [](const std::string& rest, std::ostream& out) {
        if (rest == "settle") return Settle();
        if (!AdsControl::Instance) throw ConsoleError("no AdsControl in this scene");
        if (rest == "has") {
            out << (AppManager::HasRewardVideo() ? "true" : "false") << "\n";
            return;
        }
        if (rest.rfind("watch ", 0) == 0 && rest.size() > 6) {
            const std::string name = rest.substr(6);
            AdsControl::Instance->WatchVideo(name, [name] { Log::Info("ads: reward paid for ", name); });
            return;
        }
        throw ConsoleError("usage: ads has | ads watch NAME | ads settle");
    });
    return true;
}();
}  // namespace
}  // namespace apex
