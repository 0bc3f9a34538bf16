#pragma once
#include <string>

namespace apex {

// The device's first preferred language as a name ("German", "ChineseSimplified", "Dutch", ...),
// from SDL's locale list; "Unknown" when the system reports none.
std::string ReadSystemLanguage();
// Maps a locale such as "de", "pt_BR" or "zh-Hant" to that name.
std::string LanguageNameForLocale(const std::string& language, const std::string& country);

}  // namespace apex
