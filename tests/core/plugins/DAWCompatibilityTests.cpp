/*
 * Checks the table that says which plug-in formats each host application loads, by host family,
 * major version and format. A parameterised suite asks for single answers and looks at the row
 * that decided them, a second test collects the formats a host loads, and a third walks the whole
 * table for the rules its rows must keep. The lookups rest on those rules: since no two rows for
 * one host and format overlap, at most one row can match a version.
 */
#include <gtest/gtest.h>

#include "core/plugins/DAWCompatibility.h"

namespace qm {
namespace {

using enum DAWFamily;
using enum PluginFormat;
using enum FormatSupport;

// One question to the table and its expected answer. An empty major stands for a host whose
// version is not known.
struct SupportCase {
    DAWFamily family;
    PluginFormat format;
    std::optional<std::int64_t> major;
    FormatSupport support;
    const char* note;  // the deciding row's note; "" for none, nullptr for no row at all
};

class DAWCompatibilitySupport : public ::testing::TestWithParam<SupportCase> {};

// The lookup returns the support together with a pointer to the row that decided it. The pointer
// is null when no row matches, which separates a host the table says nothing about from one whose
// row has no note.
TEST_P(DAWCompatibilitySupport, AnswersFromTheTable) {
    const SupportCase& c = GetParam();
    const auto [support, fact] = DAWCompatibility::support(c.family, c.major, c.format);
    EXPECT_EQ(support, c.support);
    if (c.note == nullptr) {
        EXPECT_EQ(fact, nullptr);
    } else {
        // Stops the test here on a null pointer, because the next line dereferences it.
        ASSERT_NE(fact, nullptr);
        EXPECT_EQ(fact->note ? fact->note->english.str() : "", c.note);
    }
}

// Names the empty version in the cases below. A row limited to certain versions does not answer
// such a question, so Ableton Live with VST3 is unknown; a row without a range still does, as with
// Cubase and VST3.
constexpr std::nullopt_t anyVersion = std::nullopt;

// Versions are chosen on both sides of the limits in the table. For VST3 in Ableton Live, 9 finds
// no row, 10 is conditional, 11 and 99 are supported, and 100 again finds none. Versions outside
// the rows stay unknown; they do not inherit the nearest answer. Formats with no row are unknown
// too, which is a different answer from unsupported.
INSTANTIATE_TEST_SUITE_P(
    Table, DAWCompatibilitySupport,
    ::testing::Values(
        SupportCase{abletonLive, vst3, 10, conditional, "from Live 10.1"},
        SupportCase{abletonLive, vst3, 11, supported, ""}, SupportCase{abletonLive, vst3, 99, supported, ""},
        SupportCase{abletonLive, vst3, 9, FormatSupport::unknown, nullptr},
        SupportCase{abletonLive, vst3, 100, FormatSupport::unknown, nullptr},
        SupportCase{abletonLive, vst3, anyVersion, FormatSupport::unknown, nullptr},
        SupportCase{abletonLive, aax, 12, unsupported, ""}, SupportCase{abletonLive, aax, anyVersion, unsupported, ""},
        SupportCase{abletonLive, clap, 12, FormatSupport::unknown, nullptr},
        SupportCase{cubaseNuendo, vst2, 12, conditional, "in Rosetta mode"},
        SupportCase{cubaseNuendo, vst2, 13, conditional, "in Rosetta mode"},
        SupportCase{cubaseNuendo, vst2, 14, conditional, "only in Rosetta mode, once VST 2 plug-ins are enabled"},
        SupportCase{cubaseNuendo, vst2, 15, conditional, "only in Rosetta mode, once VST 2 plug-ins are enabled"},
        SupportCase{cubaseNuendo, vst2, 11, FormatSupport::unknown, nullptr},
        SupportCase{cubaseNuendo, vst2, 16, FormatSupport::unknown, nullptr},
        SupportCase{cubaseNuendo, vst2, anyVersion, FormatSupport::unknown, nullptr},
        SupportCase{cubaseNuendo, vst3, anyVersion, supported, ""},
        SupportCase{cubaseNuendo, aax, 13, FormatSupport::unknown, nullptr},
        SupportCase{cubaseNuendo, au, 13, FormatSupport::unknown, nullptr},
        SupportCase{cubaseNuendo, clap, 13, FormatSupport::unknown, nullptr},
        SupportCase{bitwigStudio, clap, 4, conditional, "from Bitwig Studio 4.3"},
        SupportCase{bitwigStudio, clap, 5, supported, ""},
        SupportCase{bitwigStudio, clap, 3, FormatSupport::unknown, nullptr},
        SupportCase{bitwigStudio, clap, anyVersion, FormatSupport::unknown, nullptr},
        SupportCase{bitwigStudio, au, 5, unsupported, ""}, SupportCase{flStudio, clap, 2024, supported, ""},
        SupportCase{flStudio, clap, 2999, supported, ""},
        SupportCase{flStudio, clap, 21, FormatSupport::unknown, nullptr},
        SupportCase{flStudio, clap, anyVersion, FormatSupport::unknown, nullptr},
        SupportCase{reaper, clap, 6, conditional, "from REAPER 6.71"}, SupportCase{reaper, clap, 7, supported, ""},
        SupportCase{reaper, clap, 5, FormatSupport::unknown, nullptr},
        SupportCase{logicPro, au, anyVersion, supported, ""},
        SupportCase{logicPro, vst2, 11, FormatSupport::unknown, nullptr},
        SupportCase{logicPro, vst3, 11, FormatSupport::unknown, nullptr},
        SupportCase{logicPro, aax, 11, FormatSupport::unknown, nullptr},
        SupportCase{logicPro, clap, 11, FormatSupport::unknown, nullptr},
        SupportCase{proTools, aax, 2024, supported, ""},
        SupportCase{proTools, vst3, 2024, FormatSupport::unknown, nullptr},
        SupportCase{fenderStudioPro, vst2, 7, supported, ""}, SupportCase{fenderStudioPro, vst3, 7, supported, ""},
        SupportCase{fenderStudioPro, au, 7, supported, ""},
        SupportCase{fenderStudioPro, aax, 7, FormatSupport::unknown, nullptr},
        SupportCase{fenderStudioPro, clap, 7, FormatSupport::unknown, nullptr}));

// Conditional support is left out of the list: Ableton Live 10 lacks vst3 and Cubase 14 lacks
// vst2, although both have a row. With no version given, formats that depend on one are missing,
// as clap is for FL Studio. The parentheses around each expected list keep the macro from
// splitting it at its commas.
TEST(DAWCompatibility, FormatsEachHostLoads) {
    using Formats = std::vector<PluginFormat>;
    EXPECT_EQ(DAWCompatibility::formatSupports(abletonLive, std::nullopt), (Formats{vst2, au}));
    EXPECT_EQ(DAWCompatibility::formatSupports(abletonLive, 12), (Formats{vst2, vst3, au}));
    EXPECT_EQ(DAWCompatibility::formatSupports(abletonLive, 10), (Formats{vst2, au}));
    EXPECT_EQ(DAWCompatibility::formatSupports(logicPro, 11), (Formats{au}));
    EXPECT_EQ(DAWCompatibility::formatSupports(proTools, std::nullopt), (Formats{aax}));
    EXPECT_EQ(DAWCompatibility::formatSupports(cubaseNuendo, 14), (Formats{vst3}));
    EXPECT_EQ(DAWCompatibility::formatSupports(flStudio, 2024), (Formats{vst2, vst3, au, clap}));
    EXPECT_EQ(DAWCompatibility::formatSupports(flStudio, std::nullopt), (Formats{vst2, vst3, au}));
}

TEST(DAWCompatibility, TableHasItsRowsAndNoTwoRowsOfAPairOverlap) {
    const auto& facts = DAWCompatibility::facts();
    // Adding or removing a row means changing this number too.
    ASSERT_EQ(facts.size(), 27u);
    for (std::size_t first = 0; first < facts.size(); ++first) {
        EXPECT_EQ(facts[first].checked, "2026-10-26");
        EXPECT_FALSE(facts[first].source.empty());
        // A note is present exactly when the support is conditional, since it states the
        // condition.
        EXPECT_EQ(facts[first].support == conditional, facts[first].note.has_value()) << first;
        // Starting after first compares each pair of rows once and no row with itself.
        for (std::size_t second = first + 1; second < facts.size(); ++second) {
            const auto& a = facts[first];
            const auto& b = facts[second];
            if (a.family != b.family || a.format != b.format) continue;
            // Two rows for the same host and format must both be limited to versions, because a
            // row without a range would cover the other. The ASSERT also guards the dereferences
            // that follow.
            ASSERT_TRUE(a.majorVersions && b.majorVersions) << first << " " << second;
            // Both ends of a range belong to it, so one range must end strictly before the other
            // begins: 10 to 10 and 11 to 99 pass, but 10 to 11 and 11 to 99 would share 11.
            EXPECT_TRUE(a.majorVersions->second < b.majorVersions->first ||
                        b.majorVersions->second < a.majorVersions->first);
        }
    }
}

}  // namespace
}  // namespace qm
