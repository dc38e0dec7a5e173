#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "core/base/Timestamp.h"
#include "core/catalog/LocalizedMessage.h"
#include "core/settings/AppSettings.h"

namespace qm {

// The app's data folder and the settings file in it. The store never fails because the file is
// missing, unreadable or damaged: it starts from defaults, keeps a problem message, and never
// writes to a file it failed to read until the user chooses to start over. Operations run one at
// a time and may be called from any thread.
class SettingsStore {
public:
    struct Snapshot {
        AppSettings settings;
        std::optional<LocalizedMessage> problem;
    };
    using Clock = std::function<Timestamp()>;

    // The data folder "<home>/Library/Application Support/Quillmoor". When nothing exists there
    // and "<home>/Library/Application Support/Brimfolio" is a folder (not a link), that folder is
    // copied (links copied as links, never followed) to a hidden staging folder beside it, which
    // is then renamed into place; the earlier folder stays. When the copy or the rename fails, the
    // staging folder is removed and the earlier folder is the answer, unless the new one appeared
    // meanwhile. Never fails.
    static std::string defaultDirectoryCarryingOverLegacy(const std::string& home);

    // Creates `directory` with its missing parents (throws FileSystemError when it cannot) and
    // loads "settings.json" from it; `home` builds the defaults. `clock` dates set-aside names.
    SettingsStore(std::string directory, std::string home, Clock clock = std::chrono::system_clock::now);

    const std::string& directory() const { return directory_; }
    const std::string& fileURL() const { return fileURL_; }
    // The problem found when the store was opened; fixed for the store's life.
    const std::optional<LocalizedMessage>& problemAtOpen() const { return problemAtOpen_; }

    AppSettings settings() const;
    std::optional<LocalizedMessage> problem() const;
    Snapshot snapshot() const;

    // Applies the change to a copy of the settings. Without a problem the copy is written
    // atomically first and becomes current only when that worked (the error is thrown
    // otherwise); while a problem stands it becomes current and nothing is written.
    void update(const std::function<void(AppSettings&)>& change);

    // Loads the file again: new settings clear the problem; a missing file clears the problem and
    // keeps the settings; a failure sets the problem and keeps the settings.
    void reload();

    // Starts over after a problem: moves the file aside (see setAsideUnreadableFile), clears the
    // problem and writes the current settings. Returns the set-aside path. Throws
    // SavedFileError::readable without a problem, the move's error with nothing changed, or the
    // write's error with the file already set aside.
    std::string setAsideUnreadableSettings();

    // The audit reports' folder (not created here) and the execution journal's file.
    std::string reportsDirectory() const { return directory_ + "/Reports"; }
    std::string journalURL() const { return directory_ + "/execution-journal.jsonl"; }

private:
    void write(const AppSettings& settings) const;

    const std::string directory_;
    const std::string fileURL_;
    const std::string home_;
    const Clock clock_;
    mutable std::mutex mutex_;
    AppSettings settings_;
    std::optional<LocalizedMessage> problem_;
    std::optional<LocalizedMessage> problemAtOpen_;
};

}  // namespace qm
