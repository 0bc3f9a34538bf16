/*
 * Reads the advert data file into one cached AdsSettings and, in the same pass, into the static
 * strings of AdsId. Get loads on first use and hands out the cached object afterwards, while
 * Reload empties the cache so that the next Get reads the file again. Code that reads AdsId
 * directly depends on a Get having run before it.
 */
#include "ads/ads_settings.h"

#include <optional>

#include "platform/resources/data_file.h"

namespace apex {
namespace {
constexpr const char* kFile = "data/ads_settings.json";
// An empty optional means "not loaded yet".
std::optional<AdsSettings>& Slot() {
    static std::optional<AdsSettings> s;
    return s;
}

AdsSettings LoadFile() {
    SettingsReader r(kFile, "advert settings");
    AdsSettings s;
    const std::pair<const char*, std::string*> fields[] = {
        {"adConfigHolderClass", &s.adConfigHolderClass},
        {"analyticsKeyField", &s.analyticsKeyField},
        {"analyticsChannel", &s.analyticsChannel},
        {"consentClass", &s.consentClass},
        {"publisherId", &s.publisherId},
        {"packageName", &s.packageName},
        {"productName", &s.productName},
        {"storeAppPackage", &s.storeAppPackage},
        {"storeAppDetails", &s.storeAppDetails},
        {"storeAppPublisher", &s.storeAppPublisher},
        {"storeWebDetails", &s.storeWebDetails},
        {"storeWebPublisher", &s.storeWebPublisher},
        {"publisherName", &s.publisherName},
        {"adsControlStorePackageName", &s.adsControlStorePackageName},
        {"adsControlAppKey", &s.adsControlAppKey},
    };
    // The table holds addresses of members of s, so this loop fills the object returned below.
    for (auto& [key, dst] : fields) *dst = r.String(key);
    const std::pair<const char*, std::string*> idFields[] = {
        {"enter_fullid", &AdsId::enter_fullid},
        {"pause_fullid", &AdsId::pause_fullid},
        {"over_fullid", &AdsId::over_fullid},
        {"freecoins_rewardid", &AdsId::freecoins_rewardid},
        {"gameover_rewardid", &AdsId::gameover_rewardid},
        {"freenos_rewardid", &AdsId::freenos_rewardid},
        {"gamestartfree_rewardid", &AdsId::gamestartfree_rewardid},
        {"sign_rewardid", &AdsId::sign_rewardid},
        {"publicId", &AdsId::publicId},
        {"appId", &AdsId::appId},
        {"privacyPolicyUrl", &AdsId::privacyPolicyUrl},
    };
    // These keys sit under "adsId.", so "appId" is looked up as "adsId.appId".
    for (auto& [key, dst] : idFields) *dst = r.String(std::string("adsId.") + key);
    // "12ab34CD" passes; "12ab34" is too short and "0x12ab34" fails on the x.
    if (s.adsControlAppKey.size() != 8 ||
        s.adsControlAppKey.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        r.Fail("adsControlAppKey", "expected 8 hexadecimal characters");
    return s;
}
}  // namespace

const AdsSettings& AdsSettings::Get() {
    // If LoadFile throws, the slot stays empty and the next call tries again.
    if (!Slot()) Slot() = LoadFile();
    return *Slot();
}
// Destroys the cached object, so a reference taken from an earlier Get must not be used
// afterwards.
void AdsSettings::Reload() { Slot().reset(); }

}  // namespace apex
