#pragma once
// A phone keeps the game's data inside the APK, where only SDL's file reader can see it, while
// the engine reads its asset root as ordinary files. At start the files named in "assets.list"
// (written when the APK is packed, tools/android/write_asset_list.py) are copied once per build
// into the app's own storage, and that folder becomes the asset root.
#include <string>

namespace apex {

class AssetUnpacker {
public:
    static constexpr const char* kListName = "assets.list";

    // Copies every file `from` + kListName names from `from` into `to`, unless `to` already holds
    // the same list (the same build, unpacked to the end). `from` is "" on the phone (the APK's
    // assets) or a folder ending in '/'. Returns the number of files copied (0: up to date), or
    // -1 with the reason (naming the list and its line) in `error`.
    static int Unpack(const std::string& from, const std::string& to, std::string& error);
};

}  // namespace apex
