/*
 * Answers how a host family treats a plugin format from a table built in code. makeFacts() lists
 * the rows through row(), facts() builds them once on first use, support() searches them for the
 * best-ranked row that holds, and formatSupports() asks support() about each format in turn. A gap
 * in the table is not an error: it comes back as unknown with a null row, distinct from a row that
 * states unsupported.
 */
#include "core/plugins/DAWCompatibility.h"

#include <array>

#include "core/catalog/L.h"
#include "core/model/AllCases.h"

namespace qm::DAWCompatibility {

namespace {

// row() stamps this on each row, so one day stands for the whole table, and moving it says that
// all rows were checked again.
constexpr const char* checkedOn = "2026-10-26";
// Ranges are inclusive at both ends, so this closes a range meant to stay open. It reaches only
// versions up to 99; the row that starts at 2024 therefore carries its own end, 2999.
constexpr std::int64_t anyLater = 99;

// The makers' documentation each row rests on; rows of one family resting on the same pages share one.
constexpr const char* abletonFormats = "https://help.ableton.com/";
constexpr const char* abletonVST2 = "https://www.ableton.com/en/manual/";
constexpr const char* steinbergVST3 = "https://www.steinberg.help/";
constexpr const char* steinbergVST2Rosetta = "https://helpcenter.steinberg.de/";
constexpr const char* steinbergRosetta = "https://www.steinberg.net/support/";
constexpr const char* bitwigAU = "https://www.bitwig.com/support/";
constexpr const char* bitwigVST = "https://www.bitwig.com/userguide/";
constexpr const char* bitwigCLAP = "https://www.bitwig.com/stories/";
constexpr const char* imageLineFormats = "https://www.image-line.com/fl-studio-learning/fl-studio-online-manual/";
constexpr const char* imageLineCLAP = "https://www.image-line.com/fl-studio-news/";
constexpr const char* appleLogic = "https://support.apple.com/guide/logicpro/";
constexpr const char* reaperFormats = "https://www.reaper.fm/userguide.php";
constexpr const char* reaperCLAP = "https://www.reaper.fm/whatsnew.txt";
constexpr const char* avidFormats = "https://kb.avid.com/";
constexpr const char* fenderFormats = "https://www.presonus.com/en/support/";
constexpr const char* fenderAU = "https://www.fender.com/en-US/support/";

using enum DAWFamily;
using enum PluginFormat;
using enum FormatSupport;

CompatibilityFact row(DAWFamily family, PluginFormat format, FormatSupport support, const char* source,
                      std::optional<std::pair<std::int64_t, std::int64_t>> versions = std::nullopt,
                      std::optional<LocalizedMessage> note = std::nullopt) {
    return {family, format, support, versions, std::move(note), source, checkedOn};
}

// Where treatment changes between versions, the family has one row per range and the ranges do not
// overlap, so a given version meets at most one row for a format. Conditional rows carry a note
// that states the condition; the others have none.
std::vector<CompatibilityFact> makeFacts() {
    return {
        row(abletonLive, aax, unsupported, abletonFormats),
        row(abletonLive, vst2, supported, abletonVST2),
        row(abletonLive, vst3, supported, abletonFormats, std::pair{11, anyLater}),
        row(abletonLive, vst3, conditional, abletonFormats, std::pair{10, 10}, L::plugins::compatNoteLive101()),
        row(abletonLive, au, supported, abletonVST2),
        row(cubaseNuendo, vst3, supported, steinbergVST3),
        row(cubaseNuendo, vst2, conditional, steinbergVST2Rosetta, std::pair{14, 15},
            L::plugins::compatNoteCubaseVST2()),
        row(cubaseNuendo, vst2, conditional, steinbergRosetta, std::pair{12, 13}, L::plugins::compatNoteRosettaMode()),
        row(bitwigStudio, au, unsupported, bitwigAU),
        row(bitwigStudio, vst2, supported, bitwigVST),
        row(bitwigStudio, vst3, supported, bitwigVST),
        row(bitwigStudio, clap, supported, bitwigCLAP, std::pair{5, anyLater}),
        row(bitwigStudio, clap, conditional, bitwigCLAP, std::pair{4, 4}, L::plugins::compatNoteBitwig43()),
        row(flStudio, vst2, supported, imageLineFormats),
        row(flStudio, vst3, supported, imageLineFormats),
        row(flStudio, au, supported, imageLineFormats),
        row(flStudio, clap, supported, imageLineCLAP, std::pair{2024, 2999}),
        row(logicPro, au, supported, appleLogic),
        row(reaper, vst2, supported, reaperFormats),
        row(reaper, vst3, supported, reaperFormats),
        row(reaper, au, supported, reaperFormats),
        row(reaper, clap, supported, reaperCLAP, std::pair{7, anyLater}),
        row(reaper, clap, conditional, reaperCLAP, std::pair{6, 6}, L::plugins::compatNoteReaper671()),
        row(proTools, aax, supported, avidFormats),
        row(fenderStudioPro, vst2, supported, fenderFormats),
        row(fenderStudioPro, vst3, supported, fenderFormats),
        row(fenderStudioPro, au, supported, fenderAU),
    };
}

}  // namespace

const std::vector<CompatibilityFact>& facts() {
    // Built on the first call and never changed afterwards, so the row pointers that support()
    // hands out stay valid while the program runs.
    static const std::vector<CompatibilityFact> table = makeFacts();
    return table;
}

std::pair<FormatSupport, const CompatibilityFact*> support(DAWFamily family, std::optional<std::int64_t> majorVersion,
                                                           PluginFormat format) {
    // Unknown ranks before unsupported: a row that says nothing never releases a format.
    constexpr std::array priority{supported, conditional, FormatSupport::unknown, unsupported};
    // The level is the outer loop, so rank beats row order. With one row conditional for 6 to 6
    // and another supported for 7 to 99, version 6 gives conditional, 8 gives supported, and 5 or
    // an unknown version falls through to the end.
    for (const FormatSupport level : priority) {
        for (const CompatibilityFact& fact : facts()) {
            if (fact.family == family && fact.format == format && fact.support == level &&
                fact.holdsFor(majorVersion)) {
                return {level, &fact};
            }
        }
    }
    return {FormatSupport::unknown, nullptr};
}

std::vector<PluginFormat> formatSupports(DAWFamily family, std::optional<std::int64_t> majorVersion) {
    std::vector<PluginFormat> formats;
    for (const PluginFormat format : allCases<PluginFormat>()) {
        // A conditional format is left out, and so is one whose only supported row has a range
        // when the version is not known.
        if (support(family, majorVersion, format).first == supported) formats.push_back(format);
    }
    return formats;
}

}  // namespace qm::DAWCompatibility
