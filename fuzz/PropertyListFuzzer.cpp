// Feeds arbitrary bytes as the Info.plist of an application bundle and of a plug-in bundle, read
// as the app inventory, the music host detection and the plug-in cleaner read them. Checks that
// a bundle read from its folder describes what its property list says, and that every text taken
// from a plug-in's property list is usable: short, UTF-8 and free of control characters.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "core/apps/AppBundleReader.h"
#include "core/apps/PropertyListDictionary.h"
#include "core/plugins/DAWDetector.h"
#include "core/plugins/PluginBundleReader.h"

namespace {

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// An application and a plug-in bundle whose Info.plist each input replaces; the plug-in holds a
// program "Fuzz", so a property list naming it is read to the end. Removed when the fuzzer ends.
struct Bundles {
    std::string root;
    std::string app;
    std::string plugin;

    Bundles() {
        std::string pattern = (std::filesystem::temp_directory_path() / "fuzz-property-list.XXXXXX").string();
        require(::mkdtemp(pattern.data()) != nullptr);
        root = pattern;
        app = root + "/Fuzz.app";
        plugin = root + "/Fuzz.vst3";
        std::filesystem::create_directories(app + "/Contents");
        std::filesystem::create_directories(plugin + "/Contents/MacOS");
        std::ofstream(plugin + "/Contents/MacOS/Fuzz") << "not a program";
    }
    ~Bundles() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    static void writeInfo(const std::string& bundle, std::span<const std::uint8_t> bytes) {
        std::ofstream(bundle + "/Contents/Info.plist", std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
};

const Bundles& bundles() {
    static const Bundles instance;
    return instance;
}

void requireUsable(const std::optional<std::string>& text) {
    if (text) require(qm::PluginBundleReader::plistString(text) == text);
}

void readPlugin(std::span<const std::uint8_t> bytes) {
    Bundles::writeInfo(bundles().plugin, bytes);
    const auto read = qm::PluginBundleReader::readStructure(bundles().plugin);
    const auto* structure = std::get_if<qm::PluginBundleStructure>(&read);
    if (!structure) return;
    const auto& info = structure->info;
    require(info.executable == "Fuzz");
    for (const auto* text : {&info.identifier, &info.name, &info.shortVersion, &info.version, &info.packageType}) {
        requireUsable(*text);
    }
    require(!info.audioComponentCount || *info.audioComponentCount >= 1);
    (void)info.versionText();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    if (const auto dictionary = qm::PropertyListDictionary::parse(bytes)) {
        (void)dictionary->text("CFBundleIdentifier");
        (void)dictionary->boolean("LSUIElement");
        (void)dictionary->date("Date");
        (void)dictionary->arrayCount("AudioComponents");
    }

    Bundles::writeInfo(bundles().app, bytes);
    const auto app = qm::readAppBundle(bundles().app);
    if (size <= qm::kLargestInfoPlist) require(app == qm::installedAppFromPropertyList(bytes, bundles().app));
    if (const auto info = qm::DAWDetector::readAppInfo(bundles().app)) {
        require(info->size() <= 2);
        require(app.has_value());
    }
    readPlugin(bytes);
    return 0;
}
