#pragma once
// The advert glue's identifiers, class names and store addresses (assets/data/ads_settings.json).
#include <string>

namespace apex {

struct AdsSettings {
    std::string adConfigHolderClass, analyticsKeyField, analyticsChannel;
    std::string consentClass, publisherId;
    std::string packageName, productName;
    std::string storeAppPackage, storeAppDetails, storeAppPublisher, storeWebDetails, storeWebPublisher, publisherName;
    std::string adsControlStorePackageName, adsControlAppKey;

    // Loaded on first use; throws DataError naming the file and field.
    static const AdsSettings& Get();
    static void Reload();  // tests
};

// Ad unit identifiers of the second advertising network, per placement.
struct AdsId {
    static inline std::string enter_fullid, pause_fullid, over_fullid;
    static inline std::string freecoins_rewardid, gameover_rewardid, freenos_rewardid, gamestartfree_rewardid,
        sign_rewardid;
    static inline std::string publicId, appId, privacyPolicyUrl;
};

struct MyApploction {
    static inline std::string packageName = "test";
};

}  // namespace apex
