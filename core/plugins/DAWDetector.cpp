/*
 * Finds installed host applications by looking through the given folders and one level of ordinary
 * subfolders. Each application bundle goes from detect() to addApplication(), which picks the
 * family by the bundle's name alone and then reads its Info.plist to confirm the family by
 * identifier. Hosts and unreadable folders are gathered in one HostDetection passed by reference,
 * so a folder that cannot be listed does not stop the rest. The hosts are sorted at the end, which
 * makes their order independent of the order of listing.
 */
#include "core/plugins/DAWDetector.h"

#include <fcntl.h>

#include <algorithm>

#include "core/apps/PropertyListDictionary.h"
#include "core/base/FileDescriptor.h"
#include "core/base/FolderOpenFlags.h"
#include "core/base/NameText.h"
#include "core/base/UnicodeText.h"
#include "core/fs/FileSystemError.h"
#include "core/fs/ListDirectory.h"
#include "core/model/AllCases.h"
#include "core/plugins/PluginBundleReader.h"

namespace qm::DAWDetector {

namespace {

std::string withoutExtension(const std::string& name) {
    // Only the last dot counts: "Host 11.3.app" becomes "Host 11.3".
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// A plain file named like an application does not count. The extension matches in either case, so
// a folder "Host.APP" does.
bool isApplication(const MeasuredEntry& entry) {
    if (entry.identity.fileType != FileType::directory) return false;
    const std::string name = std::string(lastPathComponent(entry.path));
    const auto dot = name.rfind('.');
    return dot != std::string::npos && lowercased(name.substr(dot + 1)) == "app";
}

// Both sides are lowered because some prefixes in the tables hold capitals.
bool beginsCaselessly(const std::string& text, const std::string& prefix) {
    return lowercased(text).starts_with(lowercased(prefix));
}

void addApplication(const std::string& appPath, HostDetection& detection) {
    const std::string name = withoutExtension(std::string(lastPathComponent(appPath)));
    const auto family = familyByName(name);
    // An application whose name matches no family is dropped here, whatever its identifier would
    // say.
    if (!family) return;
    // Starts out unconfirmed; a host whose Info.plist cannot be read or lacks an identifier stays
    // in the list like this, without a version.
    DetectedHost host{*family, name, appPath, std::nullopt, std::nullopt, false};
    if (const auto info = readAppInfo(appPath)) {
        if (const auto identifier = info->find("CFBundleIdentifier"); identifier != info->end()) {
            host.bundleIdentifier = identifier->second;
            const auto& prefixes = bundlePrefixes(*family);
            host.isEstablished = std::ranges::any_of(
                prefixes, [&](const std::string& prefix) { return beginsCaselessly(identifier->second, prefix); });
            // The version is taken only from a confirmed host, so a program that merely shares the
            // name does not pass its version off as the family's.
            if (const auto version = info->find("CFBundleShortVersionString");
                host.isEstablished && version != info->end()) {
                host.version = version->second;
            }
        }
    }
    detection.hosts.push_back(std::move(host));
}

bool hostOrder(const DetectedHost& first, const DetectedHost& second) {
    if (first.family != second.family) return first.family < second.family;
    const std::string firstName = lowercased(first.name);
    const std::string secondName = lowercased(second.name);
    if (firstName != secondName) return firstName < secondName;
    // Equal names at different paths remain separate hosts; the path gives them a fixed order.
    return first.appPath < second.appPath;
}

}  // namespace

const std::vector<std::string>& namePrefixes(DAWFamily family) {
    static const std::map<DAWFamily, std::vector<std::string>> table{
        {DAWFamily::abletonLive, {"Ableton Live"}},   {DAWFamily::cubaseNuendo, {"Cubase", "Nuendo"}},
        {DAWFamily::bitwigStudio, {"Bitwig Studio"}}, {DAWFamily::flStudio, {"FL Studio"}},
        {DAWFamily::logicPro, {"Logic Pro"}},         {DAWFamily::reaper, {"REAPER"}},
        {DAWFamily::proTools, {"Pro Tools"}},         {DAWFamily::fenderStudioPro, {"Fender Studio Pro", "Studio One"}},
    };
    // at() throws when a family has no entry, and familyByName() walks the families in turn, so a
    // new family needs an entry here as well as in bundlePrefixes().
    return table.at(family);
}

const std::vector<std::string>& bundlePrefixes(DAWFamily family) {
    static const std::map<DAWFamily, std::vector<std::string>> table{
        {DAWFamily::abletonLive, {"com.ableton.live"}},
        {DAWFamily::cubaseNuendo, {"com.steinberg.cubase", "com.steinberg.nuendo"}},
        {DAWFamily::bitwigStudio, {"com.bitwig."}},
        {DAWFamily::flStudio, {"com.image-line.flstudio"}},
        {DAWFamily::logicPro, {"com.apple.logic10", "com.apple.logic.pro"}},
        {DAWFamily::reaper, {"com.cockos.reaper"}},
        {DAWFamily::proTools, {"com.avid.ProTools", "com.digidesign.ProTools"}},
        {DAWFamily::fenderStudioPro, {"com.presonus.studioone", "com.fender.studiopro"}},
    };
    return table.at(family);
}

std::optional<DAWFamily> familyByName(const std::string& name) {
    for (const DAWFamily family : allCases<DAWFamily>()) {
        for (const std::string& prefix : namePrefixes(family)) {
            if (beginsCaselessly(name, prefix)) return family;
        }
    }
    return std::nullopt;
}

// None means the property list could not be reached, read or parsed. A parsed one gives a map with
// just those of the two keys that yielded a value, so callers must look each key up and may find
// the map empty.
std::optional<std::map<std::string, std::string>> readAppInfo(const std::string& appPath) {
    const FileDescriptor app(::open(appPath.c_str(), folderOpenFlags));
    if (!app.isOpen()) return std::nullopt;
    // Opened relative to the descriptor, so this stays within the folder opened above even if its
    // path is renamed meanwhile.
    const FileDescriptor contents(::openat(app.get(), "Contents", folderOpenFlags));
    if (!contents.isOpen()) return std::nullopt;
    const auto file = PluginBundleReader::readFile(contents.get(), "Info.plist", PluginBundleReader::maxInfoPlistBytes);
    const auto* read = std::get_if<PluginBundleReader::FileContents>(&file);
    if (!read) return std::nullopt;
    const auto plist = PropertyListDictionary::parse(read->bytes);
    if (!plist) return std::nullopt;
    std::map<std::string, std::string> values;
    for (const char* key : {"CFBundleIdentifier", "CFBundleShortVersionString"}) {
        if (auto value = PluginBundleReader::plistString(plist->text(key))) values.emplace(key, std::move(*value));
    }
    return values;
}

std::vector<MeasuredEntry> listFolder(const std::string& folder, HostDetection& detection) {
    try {
        return listDirectory(folder);
    } catch (const FileSystemError& error) {
        // A path that is absent or not a folder is an ordinary case and leaves no trace. Other
        // failures are recorded under the folder's path, since hosts inside it may have been
        // missed.
        if (std::holds_alternative<FileSystemError::NotFound>(error.value()) ||
            std::holds_alternative<FileSystemError::NotADirectory>(error.value())) {
            return {};
        }
        detection.unreadable[folder] = std::holds_alternative<FileSystemError::AccessDenied>(error.value())
                                           ? "access denied"
                                           : error.message().english.str();
    } catch (const std::exception& error) {
        detection.unreadable[folder] = error.what();
    }
    return {};
}

HostDetection detect(const std::vector<std::string>& folders, const std::function<bool()>& isCancelled) {
    HostDetection detection{{}, folders, {}};
    for (const std::string& folder : folders) {
        for (const MeasuredEntry& entry : listFolder(folder, detection)) {
            if (isCancelled()) continue;
            if (lastPathComponent(entry.path).starts_with('.')) continue;
            if (entry.identity.fileType != FileType::directory) continue;  // links are never followed
            if (isApplication(entry)) {
                addApplication(entry.path, detection);
                // A bundle is not searched for further applications inside it.
                continue;
            }
            // One ordinary folder deep, and no deeper.
            for (const MeasuredEntry& inner : listFolder(entry.path, detection)) {
                if (isApplication(inner)) addApplication(inner.path, detection);
            }
        }
    }
    std::ranges::sort(detection.hosts, hostOrder);
    return detection;
}

}  // namespace qm::DAWDetector
