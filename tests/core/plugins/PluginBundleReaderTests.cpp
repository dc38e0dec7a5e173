/*
 * Exercises PluginBundleReader::readStructure on small bundles written to a temporary tree. The
 * call returns either a structure, with the Info.plist values, the program's architectures and the
 * identities of both files, or a problem with a message. Most cases start from a valid bundle and
 * then replace one part, so that the message can be tied to that part. The remaining cases call
 * the helpers directly: readFile with its size limit, the text rules and the version text.
 */
#include <gtest/gtest.h>

#include <fcntl.h>

#include "core/base/FileDescriptor.h"
#include "core/fs/DatalessTestMark.h"
#include "core/fs/FileIdentityReading.h"
#include "core/plugins/PluginBundleReader.h"
#include "support/FixtureTree.h"
#include "support/MachOBuilder.h"
#include "support/PluginBundleFixture.h"

namespace qm {
namespace {

using testing::FixtureTree;
using testing::PluginBundleFixture;

// Records a failure with the problem's text and returns an empty structure, so the test goes on to
// its other checks instead of ending in a bad variant access.
PluginBundleStructure structureOf(const std::filesystem::path& bundle) {
    auto result = PluginBundleReader::readStructure(bundle);
    if (auto* problem = std::get_if<PluginBundleProblem>(&result)) {
        ADD_FAILURE() << problem->message().english;
        return {};
    }
    return std::get<PluginBundleStructure>(result);
}

// The counterpart of structureOf: a bundle that reads well is the failure here, and an empty
// message is returned.
LocalizedMessage problemOf(const std::filesystem::path& bundle) {
    auto result = PluginBundleReader::readStructure(bundle);
    if (!std::holds_alternative<PluginBundleProblem>(result)) {
        ADD_FAILURE() << "read as a bundle: " << bundle;
        return {};
    }
    return std::get<PluginBundleProblem>(result).message();
}

// The key of the problem's inner message, or of the problem itself when it has none.
std::string innerKey(const LocalizedMessage& message) {
    if (message.arguments().empty()) return message.key;
    // Looks at the first argument only. get_if gives null when that argument is no message, for
    // example plain text, and then the outer key is used.
    const auto* nested = std::get_if<LocalizedMessage::Argument::Message>(&message.arguments().front().value);
    return nested ? nested->message->key : message.key;
}

TEST(PluginBundleReader, ReadsABundleWithAnXMLOrBinaryInfoPlist) {
    for (const bool binary : {false, true}) {
        // Each round gets a new tree, so the second bundle is not written over the first although
        // both have the same name.
        FixtureTree tree;
        PluginBundleFixture fixture;
        fixture.binaryPlist = binary;
        fixture.texts["CFBundleName"] = "Synth";
        fixture.texts["CFBundleShortVersionString"] = "2.1";
        fixture.texts["CFBundleVersion"] = "2.1.7";
        fixture.texts["CFBundlePackageType"] = "BNDL";
        // A key the reader does not use; the comparison with the expected info below fails if it
        // leaks into a field.
        fixture.texts["Other"] = "ignored";
        fixture.audioComponents = 3;
        fixture.program = testing::universalOf({testing::cpuArm64, testing::cpuX86_64});
        const auto bundle = fixture.write(tree, "Synth.vst3");

        const auto structure = structureOf(bundle);
        // Values are given by position, so reordering the fields of PluginBundleInfo would break
        // this line or silently swap texts. The 3 is the number of audio components written above.
        const PluginBundleInfo expected{"com.example.synth", "Synth", "2.1", "2.1.7", "Synth", "BNDL", 3};
        EXPECT_EQ(structure.info, expected) << binary;
        EXPECT_EQ(structure.architectures.label().english, "Apple silicon + Intel");
        // The identities in the structure belong to the two files themselves, not to the bundle
        // folder; evidence later uses them to notice a rewritten file.
        EXPECT_TRUE(structure.infoIdentity.matches(lstatIdentity(bundle / "Contents/Info.plist")));
        EXPECT_TRUE(structure.executableIdentity.matches(lstatIdentity(bundle / "Contents/MacOS/Synth")));
    }
}

TEST(PluginBundleReader, AProgramThatIsNoMachOStillGivesAStructure) {
    FixtureTree tree;
    PluginBundleFixture fixture;
    fixture.program = "#!/bin/sh\n";
    // The reader itself does not refuse a program of the wrong kind. It reports the architectures
    // as Unknown with a reason, and the assessment rules turn that into a blocker.
    const auto structure = structureOf(fixture.write(tree, "Script.vst"));
    EXPECT_EQ(std::get<BinaryArchitectures::Unknown>(structure.architectures.value).reason.key,
              "plugins.machO.notMachO");
}

TEST(PluginBundleReader, RefusesWhatIsNoBundleFolder) {
    FixtureTree tree;
    const auto real = PluginBundleFixture{}.write(tree, "Real.vst3");
    // The link leads to a complete bundle, so it is refused for being a link and not for what it
    // points to. The linked Contents folder further down works the same way.
    tree.symlink("Link.vst3", real);
    tree.file("File.vst3", "x");
    tree.folder("Empty.vst3");
    tree.folder("LinkedContents.vst3");
    tree.symlink("LinkedContents.vst3/Contents", real / "Contents");
    tree.file("FileContents.vst3/Contents", "x");
    EXPECT_EQ(problemOf(tree.path("Link.vst3")).key, "plugins.bundleProblem.notAFolder");
    EXPECT_EQ(problemOf(tree.path("File.vst3")).key, "plugins.bundleProblem.notAFolder");
    EXPECT_EQ(problemOf(tree.path("Empty.vst3")).key, "plugins.bundleProblem.noContents");
    EXPECT_EQ(problemOf(tree.path("LinkedContents.vst3")).key, "plugins.bundleProblem.noContents");
    EXPECT_EQ(problemOf(tree.path("FileContents.vst3")).key, "plugins.bundleProblem.noContents");
    // A path that does not exist gets the system's error text instead of the notAFolder message.
    EXPECT_EQ(problemOf(tree.path("Missing.vst3")).english, "It could not be read (No such file or directory).");
}

TEST(PluginBundleReader, InfoPlistOfExactlyTheLimitIsReadAndOneByteMoreIsNot) {
    FixtureTree tree;
    const std::string head = testing::infoPlist({{"CFBundleExecutable", "Synth"}});
    const auto end = head.rfind("</plist>");
    // Pads with spaces in front of the closing tag, which keeps the XML valid. The result is
    // exactly size bytes long, since the padding is size minus the length of head; size must not
    // be smaller than that length, or the unsigned subtraction wraps around.
    const auto sized = [&](std::size_t size) {
        return head.substr(0, end) + std::string(size - head.size(), ' ') + head.substr(end);
    };
    PluginBundleFixture fixture;
    const auto bundle = fixture.write(tree, "Big.vst3");
    // 1'048'576 bytes are 1024 times 1024, the largest size accepted. The second file has one byte
    // more and is refused before its contents matter, as the message names the size.
    tree.file("Big.vst3/Contents/Info.plist", sized(1'048'576));
    EXPECT_EQ(structureOf(bundle).info.executable, "Synth");
    tree.file("Big.vst3/Contents/Info.plist", sized(1'048'577));
    EXPECT_EQ(problemOf(bundle).english, "Its Info.plist could not be used: Info.plist is larger than 1024 KB.");
}

TEST(PluginBundleReader, InfoPlistThatCannotBeRead) {
    FixtureTree tree;
    const auto bundle = PluginBundleFixture{}.write(tree, "Synth.vst3");
    const auto plist = bundle / "Contents/Info.plist";
    const std::string bytes = testing::infoPlist({{"CFBundleExecutable", "Synth"}});

    // The steps share one bundle, and each removes the previous Info.plist before putting
    // something else in its place, so their order matters.
    std::filesystem::remove(plist);
    EXPECT_EQ(problemOf(bundle).english, "Its Info.plist could not be used: Info.plist is missing.");
    tree.file("elsewhere.plist", bytes);
    // The link's target holds a usable property list, so following it would make the bundle
    // readable and the test fail.
    tree.symlink("Synth.vst3/Contents/Info.plist", tree.path("elsewhere.plist"));
    EXPECT_EQ(innerKey(problemOf(bundle)), "plugins.bundleRead.symlink");
    std::filesystem::remove(plist);
    tree.folder("Synth.vst3/Contents/Info.plist");
    EXPECT_EQ(innerKey(problemOf(bundle)), "plugins.bundleRead.notAFile");
    std::filesystem::remove(plist);
    tree.fifo("Synth.vst3/Contents/Info.plist");  // opened without blocking, then refused
    EXPECT_EQ(innerKey(problemOf(bundle)), "plugins.bundleRead.notAFile");
    std::filesystem::remove(plist);
    tree.file("Synth.vst3/Contents/Info.plist", bytes);
    // Held in a named variable so that it is still alive while problemOf reads the file; an
    // unnamed temporary would be gone by then.
    const DatalessTestMark cloudOnly(plist);
    EXPECT_EQ(problemOf(bundle).english,
              "Its Info.plist could not be used: Info.plist is stored in the cloud, not on this Mac.");
}

TEST(PluginBundleReader, InfoPlistThatIsNoDictionary) {
    FixtureTree tree;
    const auto bundle = PluginBundleFixture{}.write(tree, "Synth.vst3");
    // Three inputs, one message: a well-formed property list whose top value is an array, text
    // that is no property list, and an empty file.
    for (const std::string& bytes :
         {std::string("<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>a</string></array></plist>"),
          std::string("not a property list"), std::string()}) {
        tree.file("Synth.vst3/Contents/Info.plist", bytes);
        EXPECT_EQ(problemOf(bundle).english, "Its Info.plist could not be used: it is not a property list.") << bytes;
    }
}

// One value for CFBundleExecutable and the problem key it must lead to. The name becomes the
// suffix of the test's name, so it has to be unique and made of letters and digits.
struct ExecutableCase {
    const char* name;
    std::string plistValue;  // the XML of the CFBundleExecutable value; empty: no key
    const char* key;
};

class PluginBundleReaderExecutable : public ::testing::TestWithParam<ExecutableCase> {};

TEST_P(PluginBundleReaderExecutable, NameIsRefused) {
    FixtureTree tree;
    const auto bundle = PluginBundleFixture{}.write(tree, "Synth.vst3");
    // An empty plistValue leaves out the key as well, so the dictionary is empty; an empty string
    // element is a separate case.
    const std::string entry =
        GetParam().plistValue.empty() ? "" : "<key>CFBundleExecutable</key>" + GetParam().plistValue;
    tree.file("Synth.vst3/Contents/Info.plist",
              "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>" + entry + "</dict></plist>");
    EXPECT_EQ(problemOf(bundle).key, GetParam().key);
}

// The two keys separate two stages. Values that give no usable text, such as an integer, 256
// characters or a line feed, count as no executable. Text that is usable but is not a plain file
// name, such as "../../bin/sh", "a:b" or "..", is unsafe.
INSTANTIATE_TEST_SUITE_P(
    Cases, PluginBundleReaderExecutable,
    ::testing::Values(ExecutableCase{"Missing", "", "plugins.bundleProblem.noExecutable"},
                      ExecutableCase{"Empty", "<string></string>", "plugins.bundleProblem.noExecutable"},
                      ExecutableCase{"Number", "<integer>7</integer>", "plugins.bundleProblem.noExecutable"},
                      ExecutableCase{"TooLong", "<string>" + std::string(256, 'a') + "</string>",
                                     "plugins.bundleProblem.noExecutable"},
                      ExecutableCase{"LineFeed", "<string>a\nb</string>", "plugins.bundleProblem.noExecutable"},
                      ExecutableCase{"Slash", "<string>../../bin/sh</string>",
                                     "plugins.bundleProblem.unsafeExecutable"},
                      ExecutableCase{"Colon", "<string>a:b</string>", "plugins.bundleProblem.unsafeExecutable"},
                      ExecutableCase{"Dot", "<string>.</string>", "plugins.bundleProblem.unsafeExecutable"},
                      ExecutableCase{"DotDot", "<string>..</string>", "plugins.bundleProblem.unsafeExecutable"}),
    [](const auto& testParam) { return testParam.param.name; });

// Unusable optional values do not make the bundle unreadable. The empty name and the integer
// version are dropped, and the empty array leaves the component count as it is in a default
// PluginBundleInfo.
TEST(PluginBundleReader, ReadsOnlyUsableValues) {
    FixtureTree tree;
    const auto bundle = PluginBundleFixture{}.write(tree, "Synth.vst3");
    tree.file("Synth.vst3/Contents/Info.plist",
              "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleExecutable</key><string>Synth</string>"
              "<key>CFBundleName</key><string></string><key>CFBundleVersion</key><integer>3</integer>"
              "<key>AudioComponents</key><array/></dict></plist>");
    PluginBundleInfo onlyTheProgram;
    onlyTheProgram.executable = "Synth";
    EXPECT_EQ(structureOf(bundle).info, onlyTheProgram);
    tree.file("Synth.vst3/Contents/Info.plist",
              "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleExecutable</key><string>Synth</string>"
              "<key>AudioComponents</key><dict/></dict></plist>");
    // A dictionary where an array is expected is not counted at all, instead of counting as zero.
    EXPECT_EQ(structureOf(bundle).info.audioComponentCount, std::nullopt);
}

TEST(PluginBundleReader, ProgramThatCannotBeOpened) {
    FixtureTree tree;
    const auto bundle = PluginBundleFixture{}.write(tree, "Synth.vst3");
    // Info.plist still names Synth, so reading gets as far as the program and fails there.
    std::filesystem::remove(bundle / "Contents/MacOS/Synth");
    EXPECT_EQ(problemOf(bundle).english, "Its program could not be recognised: Synth is missing.");
    tree.symlink("Synth.vst3/Contents/MacOS/Synth", "/bin/sh");
    EXPECT_EQ(problemOf(bundle).english, "Its program could not be recognised: Synth is a symbolic link.");
    // With the whole folder gone, the message names Contents/MacOS and no longer the program.
    std::filesystem::remove_all(bundle / "Contents/MacOS");
    EXPECT_EQ(problemOf(bundle).english,
              "Its program could not be recognised: Contents/MacOS is missing or not a folder.");
}

TEST(PluginBundleReader, ReadFileLeavesTheFolderOpenAndHonoursAZeroLimit) {
    FixtureTree tree;
    tree.file("empty", "");
    tree.file("one", "x");
    // Owned by this object, while readFile gets only the raw number. The three calls use the same
    // descriptor, so if one of them closed it, the next would fail.
    const FileDescriptor folder(::open(tree.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The limit is inclusive: zero bytes fit a limit of 0, and a single byte is already too large.
    const auto empty = PluginBundleReader::readFile(folder.get(), "empty", 0);
    ASSERT_TRUE(std::holds_alternative<PluginBundleReader::FileContents>(empty));
    EXPECT_TRUE(std::get<PluginBundleReader::FileContents>(empty).bytes.empty());
    const auto one = PluginBundleReader::readFile(folder.get(), "one", 0);
    EXPECT_EQ(std::get<PluginBundleReader::ReadFailure>(one).message.english, "one is larger than 0 KB");
    const auto again = PluginBundleReader::readFile(folder.get(), "one", 10);
    EXPECT_EQ(std::get<PluginBundleReader::FileContents>(again).bytes, std::vector<std::uint8_t>{'x'});
}

TEST(PluginBundleReader, TextRules) {
    using PluginBundleReader::isSafeExecutableName;
    using PluginBundleReader::plistString;
    // Spaces at the ends are kept, not trimmed. The longest text accepted has 255 characters, and
    // control characters are refused, including 0x7f.
    EXPECT_EQ(plistString(" spaced "), " spaced ");
    EXPECT_EQ(plistString(std::string(255, 'a')), std::string(255, 'a'));
    EXPECT_EQ(plistString(std::string(256, 'a')), std::nullopt);
    EXPECT_EQ(plistString("a\x7f"), std::nullopt);
    EXPECT_EQ(plistString(std::nullopt), std::nullopt);
    EXPECT_TRUE(isSafeExecutableName("Synth Pro"));
    // Leading dots are fine; "." and ".." are refused only as whole names, as the cases above
    // show.
    EXPECT_TRUE(isSafeExecutableName("...x"));
    EXPECT_FALSE(isSafeExecutableName(""));
    EXPECT_FALSE(isSafeExecutableName(std::string(256, 'a')));
    EXPECT_FALSE(isSafeExecutableName("a\tb"));
}

TEST(PluginBundleInfo, VersionText) {
    // Builds an info with just the two versions. The second one goes in brackets only if it
    // differs from the first, stands alone if the first is absent, and with neither there is no
    // text.
    const auto text = [](std::optional<std::string> shortVersion, std::optional<std::string> version) {
        PluginBundleInfo info;
        info.shortVersion = shortVersion;
        info.version = version;
        return info.versionText();
    };
    EXPECT_EQ(text("1.2", "1.2"), "1.2");
    EXPECT_EQ(text("1.2", "345"), "1.2 (345)");
    EXPECT_EQ(text("1.2", std::nullopt), "1.2");
    EXPECT_EQ(text(std::nullopt, "345"), "345");
    EXPECT_EQ(text(std::nullopt, std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace qm
