/*
 * Writes plug-in bundles to disk from generated property lists and one shared program image.
 * Folders are made from the outside in and then filled; a failure at any step throws and leaves
 * what was already written in place.
 */
#include "PluginBundles.h"

#include <sys/stat.h>

#include <fstream>
#include <stdexcept>

#include "support/InfoPlist.h"
#include "support/MachOBuilder.h"

namespace qm::bench::PluginBundles {
namespace {

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    // A failed open also leaves the stream in a failed state, so this one check covers it too.
    if (!out) throw std::runtime_error("cannot write " + path);
}

void makeFolder(const std::string& path) {
    // mkdir makes a single level and fails on an existing path, so the same index and extension
    // cannot be written twice into one folder.
    if (::mkdir(path.c_str(), 0755) != 0) throw std::runtime_error("cannot make " + path);
}

}  // namespace

std::string write(const std::string& folder, int index, const std::string& extension) {
    // Built on the first call and reused by later ones, so thousands of bundles do not each pay
    // for it.
    static const std::string program = testing::universalOf({testing::cpuArm64, testing::cpuX86_64});
    const std::string name = "Synth" + std::to_string(index);
    const std::string bundle = folder + "/" + name + "." + extension;
    makeFolder(bundle);
    makeFolder(bundle + "/Contents");
    makeFolder(bundle + "/Contents/MacOS");
    // The two arguments taken from the index repeat every six bundles: index 7 passes 1 and true,
    // just as index 1 does.
    writeFile(bundle + "/Contents/Info.plist", testing::infoPlist({{"CFBundleExecutable", name},
                                                                   {"CFBundleIdentifier", "com.example." + name},
                                                                   {"CFBundleName", name},
                                                                   {"CFBundleShortVersionString", "1.2.3"},
                                                                   {"CFBundleVersion", "123"},
                                                                   {"CFBundlePackageType", "BNDL"}},
                                                                  index % 3, index % 2 == 1));
    // The file name has to equal CFBundleExecutable, by which a bundle names its program.
    writeFile(bundle + "/Contents/MacOS/" + name, program);
    return bundle;
}

}  // namespace qm::bench::PluginBundles
