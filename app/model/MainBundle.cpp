/*
 * Finds the app's bundle by walking up from the running executable and reads its Info.plist.
 * main() only works out the Contents folder; at() does the loading, so a MainBundle exists only
 * once its property list has been parsed.
 */
#include "app/model/MainBundle.h"

#include <unistd.h>

#include <array>
#include <filesystem>

#include "core/apps/PropertyListDictionary.h"
#include "core/fs/SmallFile.h"

namespace qm {

namespace {

// An Info.plist holds a few keys; a larger file is not the bundle's.
constexpr std::uint64_t largestInfoPlist = 1024 * 1024;

std::optional<std::string> runningExecutable() {
    std::array<char, 4096> buffer{};
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink cuts a long path silently and adds no terminator. A result that fills all 4096
    // bytes may be cut, so it is refused, and the string is built from the length.
    if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) return std::nullopt;
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

}  // namespace

std::optional<MainBundle> MainBundle::main() {
    const auto executable = runningExecutable();
    if (!executable) return std::nullopt;
    const std::filesystem::path macOS = std::filesystem::path(*executable).parent_path();
    if (macOS.filename() != "MacOS") return std::nullopt;
    // For ".../Contents/MacOS/program", macOS is ".../Contents/MacOS" and its parent is the
    // Contents folder that at() expects.
    return at(macOS.parent_path().string());
}

std::optional<MainBundle> MainBundle::at(const std::string& contentsPath) {
    const auto bytes = readSmallFile(contentsPath + "/Info.plist", largestInfoPlist);
    if (!bytes) return std::nullopt;
    auto info = PropertyListDictionary::parse(*bytes);
    if (!info) return std::nullopt;
    return MainBundle(contentsPath, std::make_shared<const PropertyListDictionary>(std::move(*info)));
}

std::optional<std::string> MainBundle::infoText(const char* key) const { return info_->text(key); }

// A missing identifier reads as empty text, which callers cannot tell from an empty value.
std::string MainBundle::identifier() const { return infoText("CFBundleIdentifier").value_or(""); }

std::string MainBundle::shortVersion() const { return infoText("CFBundleShortVersionString").value_or(""); }

}  // namespace qm
