#include "core/settings/ExclusionStore.h"

#include <algorithm>

#include "core/fs/AtomicFile.h"
#include "core/fs/FileIdentityReading.h"
#include "core/fs/FileSystemError.h"
#include "core/fs/PathPolicy.h"
#include "core/model/JsonUtf8.h"
#include "core/settings/DataFileLoading.h"
#include "core/settings/ExclusionStoreError.h"
#include "core/settings/FolderCreation.h"
#include "core/settings/SavedFileError.h"
#include "core/settings/UnreadableFileSetAside.h"

namespace qm {
namespace {

constexpr const char* exclusionsFileName = "exclusions.json";

LoadedDataFile<std::vector<Exclusion>> loadExclusions(const std::string& path) {
    return loadDataFile<std::vector<Exclusion>>(path, exclusionsFileName);
}

// The full normal form of a path typed by the user, with "~" and "~/..." standing for the home
// folder; none for what cannot be made one.
std::optional<std::string> fullPath(std::string_view path, const std::string& home) {
    if (path == "~") return PathPolicy::normalized(home);
    if (path.starts_with("~/")) return PathPolicy::normalized(home + std::string(path.substr(1)));
    return PathPolicy::normalized(path);
}

// Whether the path cannot be kept by name. The list is UTF-8 JSON, so a name in other bytes (as
// some Linux programs write names) cannot be saved as it is; a folder chooser hands it over with
// U+FFFD in their place, which names nothing there, and kept so it would leave the folder itself
// unprotected.
bool isNotNamedExactly(const std::string& path) {
    if (!json::isUtf8(path)) return true;
    if (path.find("\uFFFD") == std::string::npos) return false;
    try {
        lstatIdentity(path);
        return false;
    } catch (const FileSystemError& error) {
        return std::holds_alternative<FileSystemError::NotFound>(error.value());
    }
}

}  // namespace

ExclusionStore::ExclusionStore(std::string directory, std::string home, Clock clock)
    : fileURL_(directory + "/" + exclusionsFileName), home_(std::move(home)), clock_(std::move(clock)) {
    createFolderWithParents(directory);
    auto loaded = loadExclusions(fileURL_);
    exclusions_ = std::move(loaded.value).value_or(std::vector<Exclusion>{});
    problem_ = loaded.problem;
    problemAtOpen_ = std::move(loaded.problem);
}

std::vector<Exclusion> ExclusionStore::exclusions() const {
    const std::lock_guard lock(mutex_);
    return exclusions_;
}

std::optional<LocalizedMessage> ExclusionStore::problem() const {
    const std::lock_guard lock(mutex_);
    return problem_;
}

ExclusionStore::Snapshot ExclusionStore::snapshot() const {
    const std::lock_guard lock(mutex_);
    return {exclusions_, problem_};
}

void ExclusionStore::reload() {
    const std::lock_guard lock(mutex_);
    auto loaded = loadExclusions(fileURL_);
    exclusions_ = std::move(loaded.value).value_or(std::vector<Exclusion>{});
    problem_ = std::move(loaded.problem);
}

std::string ExclusionStore::setAsideUnreadableList() {
    const std::lock_guard lock(mutex_);
    if (!problem_) throw SavedFileError::readable(exclusionsFileName);
    auto setAside = setAsideUnreadableFile(fileURL_, clock_());
    exclusions_.clear();
    problem_.reset();
    return setAside;
}

Exclusion ExclusionStore::add(std::string_view path, std::optional<std::string> note) {
    const std::lock_guard lock(mutex_);
    refuseWhileUnreadable();
    const auto normal = fullPath(path, home_);
    if (!normal) throw ExclusionStoreError::invalidPath(std::string(path));
    if (isNotNamedExactly(*normal)) throw ExclusionStoreError::notNamedExactly(*normal);
    const auto existing = std::find_if(exclusions_.begin(), exclusions_.end(),
                                       [&](const Exclusion& exclusion) { return exclusion.path == *normal; });
    if (existing != exclusions_.end()) return *existing;

    // Whole seconds, as the file keeps them, so the list read back equals the list in memory.
    const Exclusion entry{Uuid::random(), *normal, std::move(note), std::chrono::floor<std::chrono::seconds>(clock_())};
    auto changed = exclusions_;
    changed.push_back(entry);
    write(changed);
    exclusions_ = std::move(changed);
    return entry;
}

bool ExclusionStore::remove(const Uuid& id) {
    const std::lock_guard lock(mutex_);
    refuseWhileUnreadable();
    auto changed = exclusions_;
    const auto removed = std::erase_if(changed, [&](const Exclusion& exclusion) { return exclusion.id == id; });
    write(changed);
    exclusions_ = std::move(changed);
    return removed > 0;
}

void ExclusionStore::write(const std::vector<Exclusion>& exclusions) const {
    AtomicFile::write(fileURL_, json::Encoder::shared().text(exclusions));
}

void ExclusionStore::refuseWhileUnreadable() const {
    if (problem_) throw ExclusionStoreError::unreadable(*problem_);
}

}  // namespace qm
