/*
 * Describes the running machine from the kernel's own answers and turns that into display text.
 * `current` asks uname, parses the release into a version and passes `describe` a reader for named
 * values, then adds system and processor names when the kernel is not Darwin. Whether systemName
 * is empty later decides which wording `headerText` and `helpText` choose.
 */
#include "core/plugins/MachineDescription.h"

#include <sys/utsname.h>

#include <charconv>

#include "core/base/TextPieces.h"
#include "core/catalog/L.h"

namespace qm {

namespace {

// Stops at the first character that is no digit, so "167-generic" gives 167. Text without a
// leading number, or one too large, leaves the initial 0.
std::int64_t leadingNumber(std::string_view text) {
    std::int64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// The stand-in for the system values by name: the kernel's machine name tells an ARM processor;
// nothing here runs translated.
std::optional<std::int32_t> linuxValue(std::string_view name, const struct utsname& system) {
    if (name == "hw.optional.arm64") {
        const std::string_view machine = system.machine;
        return machine == "aarch64" || machine == "arm64" ? 1 : 0;
    }
    return std::nullopt;
}

}  // namespace

MachineDescription MachineDescription::current() {
    struct utsname system {};
    // A reader that answers none leaves both flags false, because none never equals 1.
    if (::uname(&system) != 0) return describe([](std::string_view) { return std::nullopt; }, {});
    const auto pieces = nonEmptyPieces(system.release, '.');
    SystemVersion version;
    if (pieces.size() > 0) version.major = leadingNumber(pieces[0]);
    if (pieces.size() > 1) version.minor = leadingNumber(pieces[1]);
    if (pieces.size() > 2) version.patch = leadingNumber(pieces[2]);
    // The lambda may refer to the local `system` because `describe` calls the reader before it
    // returns and does not keep it.
    MachineDescription machine = describe([&](std::string_view name) { return linuxValue(name, system); }, version);
    // The release is this kernel's, not a macOS version: the line names the system it belongs to.
    if (std::string_view(system.sysname) != "Darwin") {
        machine.systemName = system.sysname;
        machine.processor = system.machine;
    }
    return machine;
}

MachineDescription MachineDescription::describe(const IntegerReader& read, SystemVersion version) {
    std::string text = std::to_string(version.major) + "." + std::to_string(version.minor);
    if (version.patch > 0) {
        // Appended in two steps: "." + text trips g++ 12's -Wrestrict at -O3.
        text += '.';
        text += std::to_string(version.patch);
    }
    return {.isAppleSilicon = read("hw.optional.arm64") == 1,
            .isTranslated = read("sysctl.proc_translated") == 1,
            .osVersion = std::move(text),
            .systemName = {},
            .processor = {}};
}

LocalizedMessage MachineDescription::headerText() const {
    // Must come before the processor test: on an ARM Linux machine `linuxValue` answers 1, so
    // isAppleSilicon is true there as well.
    if (!systemName.empty()) return L::plugins::headerMachineSystem(processor, systemName, osVersion);
    if (isAppleSilicon) {
        return isTranslated ? L::plugins::headerMachineAppleSiliconRosetta(osVersion)
                            : L::plugins::headerMachineAppleSilicon(osVersion);
    }
    if (isTranslated) return LocalizedMessage::verbatim("Intel \u00B7 macOS " + osVersion + " \u00B7 Rosetta");
    return L::plugins::headerMachineIntel(osVersion);
}

LocalizedMessage MachineDescription::helpText() const {
    return systemName.empty() ? L::plugins::headerMachineHelp() : L::plugins::headerMachineSystemHelp();
}

}  // namespace qm
