/*
 * Holds the settings in memory behind one mutex and mirrors them to a JSON file. A standing
 * problem is the switch between the two: while it is set, changes stay in memory, and setting the
 * file aside clears it so that writing resumes.
 */
#include "core/settings/SettingsStore.h"

#include "core/fs/AtomicFile.h"
#include "core/settings/DataFileLoading.h"
#include "core/settings/FolderCreation.h"
#include "core/settings/SavedFileError.h"
#include "core/settings/UnreadableFileSetAside.h"

namespace qm {
namespace {

constexpr const char* settingsFileName = "settings.json";

LoadedDataFile<AppSettings> loadSettings(const std::string& path) {
    return loadDataFile<AppSettings>(path, settingsFileName);
}

}  // namespace

SettingsStore::SettingsStore(std::string directory, std::string home, Clock clock)
    : directory_(std::move(directory)),
      fileURL_(directory_ + "/" + settingsFileName),
      home_(std::move(home)),
      clock_(std::move(clock)) {
    createFolderWithParents(directory_);
    auto loaded = loadSettings(fileURL_);
    settings_ = loaded.value ? std::move(*loaded.value) : AppSettings::defaults(home_);
    // Copied here and moved only in the next line, since both fields need the message.
    problem_ = loaded.problem;
    problemAtOpen_ = std::move(loaded.problem);
}

AppSettings SettingsStore::settings() const {
    const std::lock_guard lock(mutex_);
    return settings_;
}

std::optional<LocalizedMessage> SettingsStore::problem() const {
    const std::lock_guard lock(mutex_);
    return problem_;
}

SettingsStore::Snapshot SettingsStore::snapshot() const {
    const std::lock_guard lock(mutex_);
    // One lock covers both values, so they belong to the same moment, which separate calls to
    // settings() and problem() could not promise.
    return {settings_, problem_};
}

void SettingsStore::write(const AppSettings& settings) const {
    AtomicFile::write(fileURL_, json::Encoder::shared().text(settings));
}

void SettingsStore::update(const std::function<void(AppSettings&)>& change) {
    const std::lock_guard lock(mutex_);
    auto changed = settings_;
    // Runs with the mutex held, so the change must not call back into this store. If it throws,
    // the current settings are untouched.
    change(changed);
    if (!problem_) write(changed);
    settings_ = std::move(changed);
}

void SettingsStore::reload() {
    const std::lock_guard lock(mutex_);
    auto loaded = loadSettings(fileURL_);
    if (loaded.value) settings_ = std::move(*loaded.value);
    problem_ = std::move(loaded.problem);
}

std::string SettingsStore::setAsideUnreadableSettings() {
    const std::lock_guard lock(mutex_);
    if (!problem_) throw SavedFileError::readable(settingsFileName);
    auto setAside = setAsideUnreadableFile(fileURL_, clock_());
    // Cleared before the write, so if that fails, the next update still tries to write the file.
    problem_.reset();
    write(settings_);
    return setAside;
}

}  // namespace qm
