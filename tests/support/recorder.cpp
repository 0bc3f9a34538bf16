/*
 * Holds the one journal that recorders append to, built on first use.
 */
#include "support/recorder.h"

namespace apex::test {
std::vector<std::string>& Journal() {
    static std::vector<std::string> j;
    return j;
}
}  // namespace apex::test
