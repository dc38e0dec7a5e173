/*
 * Checks the built Korean table against the catalog: the keys agree in both directions,
 * placeholders point at stored arguments, and rendered texts keep no placeholder marks. Both JSON
 * files are parsed once and shared by the tests, which assert that they hold objects before
 * walking them.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>

#include <nlohmann/json.hpp>

#include "app/model/Localizer.h"
#include "core/catalog/L.h"
#include "support/CheckoutPaths.h"

namespace qm {
namespace {

// The Korean table and the catalog's stored arguments, as the build made them.
nlohmann::json readJson(const std::string& path) {
    std::ifstream file(path);
    // The last argument turns parse exceptions off: a missing or malformed file gives a discarded
    // value, for which is_object is false.
    return nlohmann::json::parse(file, nullptr, false);
}

const nlohmann::json& builtKoreanTable() {
    static const auto table = readJson(std::string(QM_BUNDLE_RESOURCES_DIR) + "/l10n/ko/Strings.json");
    return table;
}

const nlohmann::json& storedArguments() {
    static const auto stored = readJson(QM_CATALOG_SIGNATURES);
    return stored;
}

// "core.fs.gap: 9" lines, so a missing file reads as one line rather than a thousand keys.
std::string countsByNamespace(const std::vector<std::string>& keys) {
    std::map<std::string, int> counts;
    for (const auto& key : keys) {
        const auto first = key.find('.');
        // Keys under "core." keep two parts, others one: "core.fs.gap" counts as "core.fs" and
        // "alert.title" as "alert". A key with no further dot gives npos, and substr then takes it
        // whole.
        const auto second = key.compare(0, 5, "core.") == 0 ? key.find('.', first + 1) : first;
        ++counts[key.substr(0, second)];
    }
    std::string text;
    for (const auto& [prefix, count] : counts) text += prefix + ": " + std::to_string(count) + "\n";
    return text;
}

TEST(KoreanStringTableTest, EveryCatalogKeyHasAKoreanTextAndNoOther) {
    ASSERT_TRUE(builtKoreanTable().is_object());
    std::set<std::string> catalog;
    std::vector<std::string> missing;
    for (const auto key : catalogKeys()) {
        catalog.emplace(key);
        const auto entry = builtKoreanTable().find(std::string(key));
        // The order of the checks matters: the text is read after the entry is known to exist and
        // to be a string. An empty text counts as missing.
        if (entry == builtKoreanTable().end() || !entry->is_string() || entry->get<std::string>().empty()) {
            missing.emplace_back(key);
        }
    }
    std::vector<std::string> extra;
    for (const auto& [key, text] : builtKoreanTable().items()) {
        if (!catalog.contains(key)) extra.push_back(key);
    }
    EXPECT_TRUE(missing.empty()) << missing.size() << " keys have no Korean text:\n" << countsByNamespace(missing);
    EXPECT_TRUE(extra.empty()) << extra.size() << " Korean keys are not in the catalog:\n" << countsByNamespace(extra);
}

TEST(KoreanStringTableTest, EachTextNamesOnlyStoredArgumentsByPosition) {
    ASSERT_TRUE(builtKoreanTable().is_object() && storedArguments().is_object());
    // Longer forms come first, so "%%" is taken as a pair and not as two stray signs. In "%2$@ of
    // 5%%" the matches are "%2$@", with 2 captured, and "%%", which is skipped.
    const std::regex placeholder(R"(%(\d+)\$@|%%|%@|%)");
    for (const auto& [key, text] : builtKoreanTable().items()) {
        const auto stored = storedArguments().find(key);
        ASSERT_NE(stored, storedArguments().end()) << key;
        const auto format = text.get<std::string>();
        for (std::sregex_iterator match(format.begin(), format.end(), placeholder), end; match != end; ++match) {
            if ((*match)[0] == "%%") continue;
            ASSERT_TRUE((*match)[1].matched) << key << ": " << (*match)[0] << " is not a numbered argument";
            const auto position = std::stoul((*match)[1]);
            // Positions count from one: with two stored arguments, 1 and 2 pass while 0 and 3
            // fail.
            EXPECT_TRUE(position >= 1 && position <= stored->size())
                << key << ": %" << position << "$@ of " << stored->size() << " stored arguments";
        }
    }
}

TEST(KoreanStringTableTest, EveryEntryRendersWithoutStrayMarks) {
    ASSERT_TRUE(builtKoreanTable().is_object() && storedArguments().is_object());
    Localizer localizer({"ko-KR"}, std::string(QM_BUNDLE_RESOURCES_DIR), std::nullopt);
    for (const auto& [key, text] : builtKoreanTable().items()) {
        std::vector<LocalizedMessage::Argument> arguments;
        std::vector<std::string> samples;
        for (std::size_t i = 0; i < storedArguments().value(key, nlohmann::json::array()).size(); ++i) {
            samples.push_back(fmt::format("<{}>", i + 1));
            // Alternates plain texts and nested messages, so entries with two or more arguments
            // render both kinds.
            arguments.push_back(i % 2 == 0
                                    ? LocalizedMessage::Argument::text(samples.back())
                                    : LocalizedMessage::Argument::message(LocalizedMessage("", samples.back(), {})));
        }
        const auto rendered = localizer.text(LocalizedMessage(key, "(English)", std::move(arguments)));
        // Getting the English text back would mean that the localizer did not use the Korean entry
        // for this key.
        EXPECT_NE(rendered, "(English)") << key;
        EXPECT_EQ(rendered.find_first_of("%@"), std::string::npos) << key << ": " << rendered;
    }
}

}  // namespace
}  // namespace qm
