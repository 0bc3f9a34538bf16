// QA console: `rewards sign`, `rewards wheel` and `rewards shop PAGE` open the panels the way the
// garage's buttons do, so scripts can reach them before the garage screens exist.
#include <ostream>

#include "platform/app/console.h"
#include "rewards/bonus.h"
#include "rewards/shop_view.h"
#include "rewards/sign.h"

namespace apex {
namespace {
const bool registered = [] {
    Console::Register("rewards", [](const std::string& rest, std::ostream&) {
        if (rest == "sign") {
            if (!Sign::Instance) throw ConsoleError("no sign-in calendar in this scene");
            return Sign::Instance->ShowSign();
        }
        if (rest == "wheel") {
            if (!Bonus::Instance) throw ConsoleError("no lucky wheel in this scene");
            return Bonus::Instance->Show();
        }
        if (rest.rfind("shop ", 0) == 0) {
            if (!ShopView::Instance) throw ConsoleError("no shop in this scene");
            const std::string page = rest.substr(5);
            if (page.size() != 1 || page[0] < '0' || page[0] > '3')
                throw ConsoleError("shop page must be 0 (diamonds), 1 (gifts), 2 (coins) or 3 (nitro), got \"" + page +
                                   "\"");
            return ShopView::Instance->ShowShopPanel(page[0] - '0');
        }
        throw ConsoleError("usage: rewards sign | rewards wheel | rewards shop PAGE");
    });
    return true;
}();
}  // namespace
}  // namespace apex
