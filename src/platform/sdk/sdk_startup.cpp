// The desktop build starts the local SDKs once the profile folder is known.
#include "platform/app/app.h"
#include "platform/sdk/local_sdks.h"

namespace apex {
namespace {
const bool registered = [] {
    App::AddStartupStep([](const Options& o, const std::string& profileDir) {
        // Headless runs step fixed frames; SDK delays counted in them repeat for a seed.
        SdkWorker::CountInFrames(o.headless);
        LocalSdks::Install(SdkSettings::Load(profileDir), profileDir, !o.headless);
        App::AddShutdownStep(&LocalSdks::Uninstall);
    });
    return true;
}();
}  // namespace
}  // namespace apex
