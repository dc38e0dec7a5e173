/*
 * Checks how the processors a Mach-O program is built for are read from its first bytes, and that
 * damaged or misleading headers are refused with a particular reason. Most tests build a header in
 * memory with one property changed, pass it through read and compare either the set of processors
 * or the key of the reason. The refusals form one parameterised table, and later tests take the
 * limits from the accepted side, so the two together fix where each bound lies. Others use a
 * program made by a real linker, an open file and a pipe.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <span>

#include "core/plugins/MachOHeader.h"
#include "support/FileContents.h"
#include "support/FixtureTree.h"
#include "support/MachOBuilder.h"
#include "support/ShellCommand.h"

namespace qm {
namespace {

using testing::cpuArm64;
using testing::cpuX86_64;
using testing::FatEntry;
using testing::ThinMachO;
using testing::universalMachO;
using testing::universalOf;

// Parses bytes held in memory and passes their full length as the size of the program. The span
// only views the string, so it must not outlive it.
BinaryArchitectures read(const std::string& bytes) {
    const std::span<const std::uint8_t> span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return MachOHeader::architectures(bytes.size(), MachOHeader::readFromBytes(span));
}

// Reduces a result to one string, so that a test can compare it in a single step: the key of the
// reason, or "known" whatever the processors are.
std::string reasonKey(const BinaryArchitectures& architectures) {
    const auto* unknown = std::get_if<BinaryArchitectures::Unknown>(&architectures.value);
    return unknown ? unknown->reason.key : "known";
}

// Throws if the result is unknown, so a test that expects processors fails at once and does not
// compare an empty set.
BinaryArchitectureSet knownSet(const BinaryArchitectures& architectures) {
    return std::get<BinaryArchitectures::Known>(architectures.value).architectures;
}

// Takes the header by value so that callers can write just the fields that matter in braces; the
// others keep their defaults.
std::string thinBytes(ThinMachO header) { return header.bytes(); }

// A slice of `size` bytes at 4096 whose own header is `slice`.
std::string oneSlice(const std::string& slice, FatEntry entry) {
    // The offset of the entry also places the slice, so both agree. The size in the entry is
    // independent of the slice's real length, which lets a case declare one that is too small or
    // too large.
    return universalMachO({entry}, {{entry.offset, slice}});
}

// The name becomes part of the test's name, so it must be unique and made of letters and digits
// only, as GoogleTest requires.
struct RefusedCase {
    const char* name;
    std::string bytes;
    const char* key;
};

class MachOHeaderRefuses : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(MachOHeaderRefuses, WithItsReason) { EXPECT_EQ(reasonKey(read(GetParam().bytes)), GetParam().key); }

// An intact slice that the cases below wrap in entries. Its size is computed from it, so the two
// definitions must stay in this order: variables in one file are initialised from top to bottom.
const std::string arm64Slice = ThinMachO{}.bytes();
const std::uint64_t arm64SliceSize = arm64Slice.size();

// Some cases rest on arithmetic. Two commands of at least 8 bytes need 16, but 15 are declared. A
// segment at UINT64_MAX of length 2 would end at 1 if the sum wrapped. After commands of 16 and 8
// bytes, 4 of the declared 28 remain, too few for a third. Alignments are powers of two: 12 means
// 4096, which 4100 is no multiple of. The slices at 4096 and 4200, each 200 long, overlap because
// the first ends at 4296; listing the later one first shows that the check does not depend on
// their order.
INSTANTIATE_TEST_SUITE_P(
    Cases, MachOHeaderRefuses,
    ::testing::Values(
        RefusedCase{"Empty", "", "plugins.machO.tooShort"},
        RefusedCase{"SevenBytes", std::string("\xCF\xFA\xED\xFE\x0C\x00\x00", 7), "plugins.machO.tooShort"},
        RefusedCase{"EightBytesOf64BitMagic", std::string("\xCF\xFA\xED\xFE\x0C\x00\x00\x01", 8),
                    "plugins.machO.headerCutShort"},
        RefusedCase{"Text", "#!/bin/sh\necho hello\n", "plugins.machO.notMachO"},
        RefusedCase{"SwappedUniversalMagic", std::string("\xBE\xBA\xFE\xCA\x01\x00\x00\x00", 8),
                    "plugins.machO.notMachO"},
        RefusedCase{"SixtyFourBitWithout64BitCPU", thinBytes({.cputype = 12}), "plugins.machO.wordSize"},
        RefusedCase{"ThirtyTwoBitWith64BitCPU", thinBytes({.is64 = false, .cputype = cpuArm64}),
                    "plugins.machO.wordSize"},
        RefusedCase{"ObjectFile", thinBytes({.filetype = 1}), "plugins.machO.notLoadable"},
        RefusedCase{"NoCommands", thinBytes({.commandSizes = {}}), "plugins.machO.noLoadCommands"},
        RefusedCase{"CommandsSmallerThanTheirCount", thinBytes({.commandSizes = {16}, .ncmds = 2, .sizeofcmds = 15}),
                    "plugins.machO.noLoadCommands"},
        // 0x20000001 commands of 8 bytes need more than 32 bits: they must not wrap to 8 bytes.
        RefusedCase{"CountThatWouldWrapToEightBytes",
                    thinBytes({.commandSizes = {8}, .ncmds = 0x20000001, .sizeofcmds = 8}),
                    "plugins.machO.noLoadCommands"},
        RefusedCase{"CommandsPastTheEnd", thinBytes({.commandSizes = {24}, .sizeofcmds = 4096}),
                    "plugins.machO.commandsPastEnd"},
        RefusedCase{"CommandsLargerThanTheLimit", thinBytes({.commandSizes = {262'145}}),
                    "plugins.machO.commandsTooLarge"},
        RefusedCase{"CommandOfSizeZero", thinBytes({.commandSizes = {0}}), "plugins.machO.impossibleCommandSize"},
        RefusedCase{"CommandPastDeclaredSize", thinBytes({.commandSizes = {24}, .sizeofcmds = 16, .trailing = 8}),
                    "plugins.machO.impossibleCommandSize"},
        RefusedCase{"SegmentPastTheEnd", thinBytes({.segments = {{0, 4096}}}), "plugins.machO.segmentPastEnd"},
        RefusedCase{"SegmentOffsetPastTheEnd", thinBytes({.segments = {{1ULL << 40, 0}}}),
                    "plugins.machO.segmentPastEnd"},
        RefusedCase{"SegmentRangeThatWouldWrap", thinBytes({.segments = {{UINT64_MAX, 2}}}),
                    "plugins.machO.segmentPastEnd"},
        RefusedCase{"BigEndianSegmentPastTheEnd",
                    thinBytes({.bigEndian = true, .cputype = cpuX86_64, .segments = {{0, 4096}}}),
                    "plugins.machO.segmentPastEnd"},
        RefusedCase{"ThirtyTwoBitSegmentPastTheEnd", thinBytes({.is64 = false, .cputype = 12, .segments = {{8, 4096}}}),
                    "plugins.machO.segmentPastEnd"},
        RefusedCase{"SegmentCommandTooShortForItsRange", thinBytes({.segments = {{0, 0}}, .segmentCommandSize = 24}),
                    "plugins.machO.impossibleCommandSize"},
        RefusedCase{"CountBeyondTheCommands",
                    thinBytes({.commandSizes = {16, 8}, .ncmds = 3, .sizeofcmds = 28, .trailing = 4}),
                    "plugins.machO.commandsPastDeclared"},
        RefusedCase{"NoSlices", universalMachO({}, {}), "plugins.machO.implausibleSliceCount"},
        RefusedCase{"ThirtyThreeSlices", universalMachO(std::vector<FatEntry>(33), {}),
                    "plugins.machO.implausibleSliceCount"},
        RefusedCase{"EntriesPastTheProbe", universalMachO(std::vector<FatEntry>(32), {}, true).substr(0, 1000),
                    "plugins.machO.universalCutShort"},
        RefusedCase{"SliceNotAligned", oneSlice(arm64Slice, {cpuArm64, 4100, arm64SliceSize, 12}),
                    "plugins.machO.sliceOutside"},
        RefusedCase{"AlignmentSixteen", oneSlice(arm64Slice, {cpuArm64, 65536, arm64SliceSize, 16}),
                    "plugins.machO.sliceOutside"},
        RefusedCase{"SliceInsideTheEntries", oneSlice(arm64Slice, {cpuArm64, 16, arm64SliceSize, 0}),
                    "plugins.machO.sliceOutside"},
        RefusedCase{"SliceTooSmall", oneSlice(arm64Slice, {cpuArm64, 4096, 27, 12}), "plugins.machO.sliceOutside"},
        RefusedCase{"SlicePastTheEnd", oneSlice(arm64Slice, {cpuArm64, 4096, arm64SliceSize + 1, 12}),
                    "plugins.machO.sliceOutside"},
        RefusedCase{"SliceAtHugeOffset", universalMachO({{cpuArm64, 0xFFFFFFFFFFFFF000, 4096, 12}}, {}, true),
                    "plugins.machO.sliceOutside"},
        RefusedCase{"SliceOfHugeSize",
                    universalMachO({{cpuArm64, 4096, 0xFFFFFFFFFFFFFFFF, 12}}, {{4096, arm64Slice}}, true),
                    "plugins.machO.sliceOutside"},
        RefusedCase{
            "SlicesOverlapInReverseOrder",
            universalMachO({{cpuX86_64, 4200, 200, 2}, {cpuArm64, 4096, 200, 12}}, {{4096, std::string(400, '\0')}}),
            "plugins.machO.slicesOverlap"},
        RefusedCase{
            "SlicesAtOneOffset",
            universalMachO({{cpuArm64, 4096, 100, 12}, {cpuX86_64, 4096, 100, 12}}, {{4096, std::string(100, '\0')}}),
            "plugins.machO.slicesOverlap"},
        RefusedCase{"EntryNamesAnotherProcessor", oneSlice(arm64Slice, {cpuX86_64, 4096, arm64SliceSize, 12}),
                    "plugins.machO.sliceWrongProcessor"},
        RefusedCase{"SliceCommandsPastItsEnd",
                    oneSlice(thinBytes({.sizeofcmds = 64, .trailing = 64}), {cpuArm64, 4096, arm64SliceSize, 12}),
                    "plugins.machO.sliceUnusable"}),
    [](const auto& testParam) { return testParam.param.name; });

// Processor numbers must be read in the byte order of the header, so the same x86_64 program is
// tried in both orders. A processor that is neither arm64 nor x86_64 is reported as other and not
// refused.
TEST(MachOHeader, ReadsThinProgramsOfEveryByteOrderAndWordSize) {
    EXPECT_EQ(knownSet(read(thinBytes({}))), BinaryArchitectureSet{BinaryArchitecture::arm64});
    EXPECT_EQ(knownSet(read(thinBytes({.cputype = cpuX86_64}))), BinaryArchitectureSet{BinaryArchitecture::x86_64});
    EXPECT_EQ(knownSet(read(thinBytes({.bigEndian = true, .cputype = cpuX86_64}))),
              BinaryArchitectureSet{BinaryArchitecture::x86_64});
    EXPECT_EQ(knownSet(read(thinBytes({.is64 = false, .cputype = 12}))),
              BinaryArchitectureSet{BinaryArchitecture::other});
    // These three file types are accepted, in contrast to type 1 in the ObjectFile case.
    for (const std::uint32_t filetype : {2u, 6u, 8u}) {
        EXPECT_EQ(reasonKey(read(thinBytes({.filetype = filetype}))), "known") << filetype;
    }
}

TEST(MachOHeader, AProgramCutShortIsRefusedByItsSegments) {
    // A plug-in bundle as clang and the Mach-O linker make it, with data enough that its
    // headers survive in its first half, as a half-finished copy leaves it.
    testing::FixtureTree tree;
    // The first element is not zero, so the whole array is stored in the file. An array of zeros
    // would take up no space there, and half of the file might then no longer contain the complete
    // headers.
    tree.file("plugin.c", "static char samples[200000] = {1};\nchar *samplesOf(void) { return samples; }\n");
    // The target and platform are named outright, so the commands do not depend on the system the
    // tests run on; they do need clang-14 and ld64.lld-14 to be installed.
    testing::runShell(tree.path(),
                      "clang-14 -target arm64-apple-macos11 -c plugin.c -o plugin.o && "
                      "ld64.lld-14 -arch arm64 -platform_version macos 11.0 11.0 -bundle -o plugin plugin.o");
    const std::string program = testing::contentsOf(tree.path("plugin"));
    // The uncut program must be readable first; only then does the refusal below show the effect
    // of the cut.
    EXPECT_EQ(knownSet(read(program)), BinaryArchitectureSet{BinaryArchitecture::arm64});
    const auto cut = read(program.substr(0, program.size() / 2));
    // The load commands are still whole, so the missing half is noticed only because a segment's
    // range reaches beyond the bytes that are left.
    EXPECT_EQ(reasonKey(cut), "plugins.machO.segmentPastEnd");
    EXPECT_EQ(std::get<BinaryArchitectures::Unknown>(cut.value).reason.english,
              "One of its segments lies past the end of the program: it is cut short.");
    // As a slice, the slice's own size bounds its segments.
    const std::string universal =
        universalMachO({{.offset = 4096, .size = program.size() / 2}}, {{4096, program.substr(0, program.size() / 2)}});
    // The fault lies in the slice, so the key speaks of the slice; the reason for its segments is
    // wrapped inside it.
    EXPECT_EQ(reasonKey(read(universal)), "plugins.machO.sliceUnusable");
}

// These messages contain values, so their text is checked as well as their key: the file type
// found, the limit of 262,144 bytes shown as 256 KB, and the number of slices.
TEST(MachOHeader, NamesTheRefusedFileTypeAndTheCommandLimit) {
    const auto object = std::get<BinaryArchitectures::Unknown>(read(thinBytes({.filetype = 1})).value).reason;
    EXPECT_EQ(object.english, "It is not a bundle, library or program a host loads (Mach-O type 1).");
    const auto large =
        std::get<BinaryArchitectures::Unknown>(read(thinBytes({.commandSizes = {262'145}})).value).reason;
    EXPECT_EQ(large.english, "Its load commands are larger than 256 KB.");
    const auto slices =
        std::get<BinaryArchitectures::Unknown>(read(universalMachO(std::vector<FatEntry>(33), {})).value);
    EXPECT_EQ(slices.reason.english, "Its header is not a plausible universal binary (33 slices).");
}

// Takes the largest or smallest values that are still allowed, the counterparts to the refused
// cases above.
TEST(MachOHeader, BoundsAreInclusive) {
    // 8 bytes is the smallest size a load command can have, enough for its type and its size.
    EXPECT_EQ(reasonKey(read(thinBytes({.commandSizes = {8, 8}}))), "known");
    // A segment may end exactly at the end of the program, in either word size.
    for (const bool is64 : {true, false}) {
        // The processor has to fit the word size, or the header would be refused for that before
        // its segments mattered.
        const std::uint32_t cputype = is64 ? cpuArm64 : 12;
        // Measures a header with one empty segment. Changing the segment's range does not change
        // the header's length, so the size still holds for the two headers built next: a range
        // from 0 of that size ends exactly at the end, and one from 1 ends a byte beyond it.
        const std::uint64_t size = thinBytes({.is64 = is64, .cputype = cputype, .segments = {{0, 0}}}).size();
        EXPECT_EQ(reasonKey(read(thinBytes({.is64 = is64, .cputype = cputype, .segments = {{0, size}}}))), "known")
            << is64;
        EXPECT_EQ(reasonKey(read(thinBytes({.is64 = is64, .cputype = cputype, .segments = {{1, size}}}))),
                  "plugins.machO.segmentPastEnd")
            << is64;
    }
    // Exactly 256 KB passes, while 262,145 bytes, one more, is refused above.
    EXPECT_EQ(reasonKey(read(thinBytes({.commandSizes = {262'144}}))), "known");
    // 15 is the largest alignment accepted, and 32768 is 2 to the power of 15, so the slice is
    // properly aligned. The AlignmentSixteen case is aligned too, at 65536, and is still refused.
    EXPECT_EQ(reasonKey(read(oneSlice(arm64Slice, {cpuArm64, 32768, arm64SliceSize, 15}))), "known");
    EXPECT_EQ(reasonKey(read(universalMachO(std::vector<FatEntry>(32, FatEntry{cpuArm64, 0, 0, 0}), {}))),
              "plugins.machO.sliceOutside");  // 32 slices pass the count check
}

TEST(MachOHeader, ReadsUniversalPrograms) {
    EXPECT_EQ(knownSet(read(universalOf({cpuArm64, cpuX86_64}))),
              (BinaryArchitectureSet{BinaryArchitecture::arm64, BinaryArchitecture::x86_64}));
    // The result is a set, so two slices for the same processor give one entry.
    EXPECT_EQ(knownSet(read(universalOf({cpuArm64, cpuArm64}))), BinaryArchitectureSet{BinaryArchitecture::arm64});
    const std::string slice = ThinMachO{}.bytes();
    // The first slice covers 4096 up to 8192 and the second begins at 8192. Slices that touch do
    // not overlap, so this is accepted.
    const std::string touching = universalMachO({{cpuArm64, 4096, 4096, 12}, {cpuArm64, 8192, slice.size(), 12}},
                                                {{4096, slice}, {8192, slice}}, true);
    EXPECT_EQ(knownSet(read(touching)), BinaryArchitectureSet{BinaryArchitecture::arm64});
}

// The slice's commands run past the size its entry declares, although 64 more bytes follow in the
// file. The slice's own size is the bound, and the message puts the inner reason after a prefix
// naming the slice.
TEST(MachOHeader, ReasonOfAnUnusableSliceIsWrapped) {
    const auto reason =
        std::get<BinaryArchitectures::Unknown>(
            read(oneSlice(thinBytes({.sizeofcmds = 64, .trailing = 64}), {cpuArm64, 4096, arm64SliceSize, 12})).value)
            .reason;
    EXPECT_EQ(reason.english, "A slice of it is not usable: Its load commands run past the end of the program.");
}

TEST(MachOHeader, ReadsAnOpenFileAndReportsAFailedRead) {
    const std::string bytes = universalOf({cpuX86_64});
    int pipeEnds[2];
    // An ASSERT, because the descriptors hold no usable values if the pipe was not made.
    ASSERT_EQ(::pipe(pipeEnds), 0);
    // Eight bytes are waiting in the pipe, so the failure comes from reading at an offset and not
    // from a lack of data.
    ASSERT_EQ(::write(pipeEnds[1], bytes.data(), 8), 8);
    std::optional<std::string> error;
    // A pipe cannot be read at an offset: the read fails and leaves its reason.
    const auto fromPipe = MachOHeader::architectures(bytes.size(), MachOHeader::readFromDescriptor(pipeEnds[0], error));
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    // A failed read yields no bytes, so the parser sees a program that is too short; the real
    // cause is found only in error.
    EXPECT_EQ(reasonKey(fromPipe), "plugins.machO.tooShort");
    EXPECT_EQ(error, "Illegal seek");

    testing::FixtureTree tree;
    const int fd = ::open(tree.file("program", bytes).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // A fresh variable, so that the message left by the pipe cannot be mistaken for one from this
    // read.
    std::optional<std::string> none;
    EXPECT_EQ(knownSet(MachOHeader::architectures(bytes.size(), MachOHeader::readFromDescriptor(fd, none))),
              BinaryArchitectureSet{BinaryArchitecture::x86_64});
    EXPECT_FALSE(none);
    ::close(fd);
}

TEST(BinaryArchitectures, LabelsAndIntelOnly) {
    using A = BinaryArchitecture;
    // Wraps a set as a known result, to keep the checks below short.
    const auto known = [](BinaryArchitectureSet set) { return BinaryArchitectures{BinaryArchitectures::Known{set}}; };
    const BinaryArchitectures unknown{BinaryArchitectures::Unknown{"why"}};
    EXPECT_EQ(known({A::arm64, A::x86_64}).label().english, "Apple silicon + Intel");
    // The label does not follow the order in which the processors were given: x86_64 comes first
    // in the braces but last in the text.
    EXPECT_EQ(known({A::x86_64, A::other}).label().english, "other + Intel");
    EXPECT_EQ(known({}).label().english, "No processor named");
    EXPECT_EQ(unknown.label().english, "Unknown");
    // Intel-only means that x86_64 is present and arm64 is not; a further unrecognised processor
    // does not change that. An empty set and an unknown result are both false, since neither shows
    // that the program is for Intel.
    EXPECT_TRUE(MachOHeader::isIntelOnly(known({A::x86_64})));
    EXPECT_TRUE(MachOHeader::isIntelOnly(known({A::x86_64, A::other})));
    EXPECT_FALSE(MachOHeader::isIntelOnly(known({A::arm64, A::x86_64})));
    EXPECT_FALSE(MachOHeader::isIntelOnly(known({A::other})));
    EXPECT_FALSE(MachOHeader::isIntelOnly(known({})));
    EXPECT_FALSE(MachOHeader::isIntelOnly(unknown));
}

}  // namespace
}  // namespace qm
