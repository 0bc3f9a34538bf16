/*
 * Turns the system's preferred locale into an English language name. ReadSystemLanguage takes the
 * first entry of SDL's list and passes its language and country to LanguageNameForLocale. That
 * function evens out letter case, splits off a subtag, settles Chinese by script or region and
 * looks other codes up in a table.
 */
#include "platform/app/system_language.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <utility>

namespace apex {

std::string LanguageNameForLocale(const std::string& languageIn, const std::string& countryIn) {
    std::string lang = languageIn, country = countryIn;
    // std::tolower and std::toupper need a value in unsigned char range, hence the lambda
    // parameter type.
    std::transform(lang.begin(), lang.end(), lang.begin(), [](unsigned char c) { return std::tolower(c); });
    std::transform(country.begin(), country.end(), country.begin(), [](unsigned char c) { return std::toupper(c); });
    // Script subtags come through as part of the language on some systems ("zh-Hant").
    std::string script;
    // "zh-Hant" is already "zh-hant" here and splits into "zh" and "hant", so the script tests
    // below use lower case.
    if (auto dash = lang.find_first_of("-_"); dash != std::string::npos) {
        script = lang.substr(dash + 1);
        lang.resize(dash);
    }
    // "zh" with "SG" gives ChineseSimplified; with neither script nor region it stays plain
    // "Chinese".
    if (lang == "zh") {
        if (script == "hant" || country == "TW" || country == "HK" || country == "MO") return "ChineseTraditional";
        if (script == "hans" || country == "CN" || country == "SG") return "ChineseSimplified";
        return "Chinese";
    }
    // Several codes may share a name: "iw" and "in" are the older codes for "he" and "id".
    static const std::pair<const char*, const char*> kNames[] = {
        {"af", "Afrikaans"},  {"ar", "Arabic"},     {"eu", "Basque"},        {"be", "Belarusian"},
        {"bg", "Bulgarian"},  {"ca", "Catalan"},    {"cs", "Czech"},         {"da", "Danish"},
        {"nl", "Dutch"},      {"en", "English"},    {"et", "Estonian"},      {"fo", "Faroese"},
        {"fi", "Finnish"},    {"fr", "French"},     {"de", "German"},        {"el", "Greek"},
        {"he", "Hebrew"},     {"iw", "Hebrew"},     {"hu", "Hungarian"},     {"is", "Icelandic"},
        {"id", "Indonesian"}, {"in", "Indonesian"}, {"it", "Italian"},       {"ja", "Japanese"},
        {"ko", "Korean"},     {"lv", "Latvian"},    {"lt", "Lithuanian"},    {"nb", "Norwegian"},
        {"nn", "Norwegian"},  {"no", "Norwegian"},  {"pl", "Polish"},        {"pt", "Portuguese"},
        {"ro", "Romanian"},   {"ru", "Russian"},    {"sr", "SerboCroatian"}, {"hr", "SerboCroatian"},
        {"sk", "Slovak"},     {"sl", "Slovenian"},  {"es", "Spanish"},       {"sv", "Swedish"},
        {"th", "Thai"},       {"tr", "Turkish"},    {"uk", "Ukrainian"},     {"vi", "Vietnamese"},
    };
    for (auto& [code, name] : kNames)
        if (lang == code) return name;
    return "Unknown";
}

std::string ReadSystemLanguage() {
    SDL_Locale* locales = SDL_GetPreferredLocales();
    if (!locales) return "Unknown";
    std::string name = "Unknown";
    // SDL leaves country null when the locale has none, and a std::string must not be built from
    // null.
    if (locales[0].language)
        name = LanguageNameForLocale(locales[0].language, locales[0].country ? locales[0].country : "");
    SDL_free(locales);
    return name;
}

}  // namespace apex
