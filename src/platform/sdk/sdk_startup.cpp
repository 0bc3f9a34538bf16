// The desktop build starts the local SDKs once the profile folder is known.
#include "platform/app/app.h"
#include "platform/sdk/local_sdks.h"

namespace apex {
namespace {
const bool registered = [] {
    App::AddStartupStep([](const Options& o, const std::string& profileDir) {
        LocalSdks::Install(SdkSettings::Load(profileDir), profileDir, !o.headless);
        App::AddShutdownStep(&LocalSdks::Uninstall);
    });
    return true;
}();
}  // namespace
}  // namespace apex
