/*
 * Checks how the LANGUAGE and LANG values become an ordered list of preferred languages, and which
 * native language a Localizer picks from that list.
 */
#include <gtest/gtest.h>

#include "app/model/EnvironmentLanguages.h"
#include "app/model/Localizer.h"

namespace qm {
namespace {

// LANGUAGE entries come first, split at colons with the empty one dropped, and LANG is appended
// without its codeset and modifier: "de_DE.UTF-8@euro" gives "de_DE". C and POSIX name no language
// and add nothing.
TEST(EnvironmentLanguagesTest, ReadsLanguageBeforeLangWithoutCodesets) {
    EXPECT_EQ(EnvironmentLanguages::parse("ko_KR:en::fr", "de_DE.UTF-8@euro"),
              (std::vector<std::string>{"ko_KR", "en", "fr", "de_DE"}));
    EXPECT_EQ(EnvironmentLanguages::parse("", "C.UTF-8"), std::vector<std::string>{});
    EXPECT_EQ(EnvironmentLanguages::parse("POSIX", "ko_KR.eucKR"), std::vector<std::string>{"ko_KR"});
}

TEST(EnvironmentLanguagesTest, NativeLanguageIsTheFirstSupportedOne) {
    struct Case {
        const char* language;
        const char* lang;
        const char* native;
    };
    const Case cases[]{
        {"", "ko_KR.UTF-8", "ko"},
        {"ko", "en_US.UTF-8", "ko"},
        {"fr:ko_KR:en", "en_US.UTF-8", "ko"},
        {"en_GB:ko", "ko_KR.UTF-8", "en"},
        {"fr:de", "ko_KR.UTF-8", "ko"},
        {"fr:de", "ja_JP.UTF-8", "en"},
        {"", "C", "en"},
        {"", "", "en"},
    };
    for (const auto& [language, lang, native] : cases) {
        // With "fr:de" and "ko_KR.UTF-8" the list is fr, de, ko_KR, so LANG decides; when nothing
        // matches, the result is English.
        Localizer localizer(EnvironmentLanguages::parse(language, lang), std::map<std::string, StringTable>{},
                            std::nullopt);
        EXPECT_EQ(localizer.native(), native) << "LANGUAGE=" << language << " LANG=" << lang;
    }
}

}  // namespace
}  // namespace qm
