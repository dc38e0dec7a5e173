/*
 * Writes a bundle's property list and program into a fixture tree, naming the program file from
 * the same texts the list is made of.
 */
#include "support/PluginBundleFixture.h"

#include "support/MachOBuilder.h"

namespace qm::testing {

std::filesystem::path PluginBundleFixture::write(FixtureTree& tree, const std::filesystem::path& rel) const {
    tree.file(rel / "Contents/Info.plist", infoPlist(texts, audioComponents, binaryPlist));
    const auto executable = texts.find("CFBundleExecutable");
    // Without the key the program is still written, as Synth.
    const std::string name = executable == texts.end() ? "Synth" : executable->second;
    tree.file(rel / "Contents/MacOS" / name, program.value_or(ThinMachO{}.bytes()));
    return tree.path(rel);
}

}  // namespace qm::testing
