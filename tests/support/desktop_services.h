#pragma once
// The desktop SDK stand-ins the real game installs at start-up, for tests that load shipped
// scenes (the garage holds the persistent ads object).
#include <string>

#include "platform/sdk/local_sdks.h"
#include "platform/sdk/main_thread.h"
#include "platform/sdk/sdk_services.h"
#include "platform/sdk/sdk_settings.h"

namespace apex::test {

inline void InstallDesktopServices(const std::string& profileDir) {
    LocalSdks::Install(SdkSettings::Load(profileDir), profileDir, false);
}
inline void RemoveDesktopServices() {
    Sdk::Reset();
    MainThread::Clear();
}

}  // namespace apex::test
