/*
 * Feeds MachineDescription::describe a reader backed by a map, so that processor and translation
 * flags can be set freely, and compares the version, header and help texts that come out. One case
 * builds descriptions directly to reach the wording for a system other than macOS. The last case
 * asks current() about the real machine, so it passes only where the tests run on Linux.
 */
#include <gtest/gtest.h>

#include <map>

#include "core/plugins/MachineDescription.h"

namespace qm {
namespace {

// The table is captured by value, so the reader outlives the argument it was made from. A name
// that is not in the table gives nullopt, which is how a test plays a value the system does not
// offer.
MachineDescription::IntegerReader values(std::map<std::string, std::int32_t> table) {
    return [table](std::string_view name) -> std::optional<std::int32_t> {
        const auto found = table.find(std::string(name));
        if (found == table.end()) return std::nullopt;
        return found->second;
    };
}

TEST(MachineDescription, VersionTextLeavesOutAZeroPatch) {
    // Only a zero patch is dropped: the zero minor number stays, so {14, 0, 0} gives "14.0" and
    // not "14".
    EXPECT_EQ(MachineDescription::describe(values({}), {14, 0, 0}).osVersion, "14.0");
    EXPECT_EQ(MachineDescription::describe(values({}), {14, 4, 1}).osVersion, "14.4.1");
}

TEST(MachineDescription, ValuesThatCannotBeReadCountAsFalse) {
    const auto unknown = MachineDescription::describe(values({}), {14, 0, 0});
    EXPECT_FALSE(unknown.isAppleSilicon);
    EXPECT_FALSE(unknown.isTranslated);
    // A value that is present but neither 0 nor 1 must not count as true, so a plain nonzero check
    // would fail here.
    const auto two = MachineDescription::describe(values({{"hw.optional.arm64", 2}}), {14, 0, 0});
    EXPECT_FALSE(two.isAppleSilicon);
}

TEST(MachineDescription, HeaderTexts) {
    const auto header = [](bool arm64, bool translated) {
        return MachineDescription::describe(
                   values({{"hw.optional.arm64", arm64 ? 1 : 0}, {"sysctl.proc_translated", translated ? 1 : 0}}),
                   {14, 4, 1})
            .headerText();
    };
    EXPECT_EQ(header(true, false).key, "plugins.header.machine.appleSilicon");
    EXPECT_EQ(header(true, false).english, "Apple silicon \u00B7 macOS 14.4.1");
    EXPECT_EQ(header(true, true).key, "plugins.header.machine.appleSiliconRosetta");
    EXPECT_EQ(header(true, true).english, "Apple silicon \u00B7 macOS 14.4.1 \u00B7 Rosetta");
    EXPECT_EQ(header(false, false).english, "Intel \u00B7 macOS 14.4.1");
    // Intel with translation gives a verbatim message, so its English text is compared instead of
    // a key.
    EXPECT_TRUE(header(false, true).isVerbatim());
    EXPECT_EQ(header(false, true).english, "Intel \u00B7 macOS 14.4.1 \u00B7 Rosetta");
}

TEST(MachineDescription, AnotherSystemSaysWhatItIs) {
    // A filled systemName selects the general wording with the processor in front; the empty one
    // further down selects the Mac wording.
    const MachineDescription onLinux{.osVersion = "7.3", .systemName = "Linux", .processor = "x86_64"};
    EXPECT_EQ(onLinux.headerText().key, "plugins.header.machine.system");
    EXPECT_EQ(onLinux.headerText().english, "x86_64 \u00B7 Linux 7.3");
    EXPECT_EQ(onLinux.helpText().english,
              "This computer's processor and operating system version, read from the system");
    const MachineDescription mac{.isAppleSilicon = true, .osVersion = "14.4", .systemName = {}, .processor = {}};
    EXPECT_EQ(mac.helpText().english, "This Mac's processor and macOS version, read from the system");
}

TEST(MachineDescription, TheRunningMachineIsDescribed) {
    const MachineDescription running = MachineDescription::current();
    EXPECT_FALSE(running.osVersion.empty());
    // The tests run on Linux: its kernel's release is never called a macOS version.
    EXPECT_EQ(running.systemName, "Linux");
    EXPECT_EQ(running.headerText().english.find("macOS"), std::string::npos) << running.headerText().english;
}

}  // namespace
}  // namespace qm
