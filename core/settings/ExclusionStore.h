#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Timestamp.h"
#include "core/catalog/LocalizedMessage.h"
#include "core/model/Exclusion.h"
#include "core/model/Uuid.h"

namespace qm {

// The Always keep list, kept in "exclusions.json" in the data folder and written whole after
// each change. Like the settings store it never fails because its file is missing, unreadable or
// damaged: it keeps a problem message, leaves the file where it is and refuses every change
// until the user starts a new list. Operations run one at a time and may be called from any
// thread.
class ExclusionStore {
public:
    struct Snapshot {
        std::vector<Exclusion> exclusions;
        std::optional<LocalizedMessage> problem;
    };
    using Clock = std::function<Timestamp()>;

    // Creates `directory` with its missing parents (throws FileSystemError when it cannot) and
    // loads the list. `home` expands "~" in added paths; `clock` dates new entries and set-aside
    // names.
    ExclusionStore(std::string directory, std::string home, Clock clock = std::chrono::system_clock::now);

    const std::string& fileURL() const { return fileURL_; }
    // The problem found when the store was opened; fixed for the store's life.
    const std::optional<LocalizedMessage>& problemAtOpen() const { return problemAtOpen_; }

    std::vector<Exclusion> exclusions() const;
    std::optional<LocalizedMessage> problem() const;
    Snapshot snapshot() const;

    // Loads the file again: the list read, or an empty list when the file is missing or fails to
    // load (then with the problem).
    void reload();

    // Starts a new, empty list after a problem: moves the file aside and clears the problem; the
    // next addition writes the new file. Returns the set-aside path. Throws
    // SavedFileError::readable without a problem, the move's error with nothing changed.
    std::string setAsideUnreadableList();

    // The entry that stands for the path: "~" and "~/..." are expanded, the path is normalised,
    // and an entry with exactly that path is returned unchanged (its note too). Otherwise a new
    // entry (new id, the note, the clock's time) is appended and the whole list written
    // atomically; it joins the list only when the write worked. Throws ExclusionStoreError:
    // unreadable while a problem stands, invalidPath for a path that cannot be made a full path
    // (it would protect nothing); or the encoder's or file system's error.
    Exclusion add(std::string_view path, std::optional<std::string> note);

    // Writes the list without the entries with this id (also when there is none) and keeps it
    // when the write worked; answers whether an entry had the id. Throws as add does.
    bool remove(const Uuid& id);

private:
    void write(const std::vector<Exclusion>& exclusions) const;
    void refuseWhileUnreadable() const;

    const std::string fileURL_;
    const std::string home_;
    const Clock clock_;
    mutable std::mutex mutex_;
    std::vector<Exclusion> exclusions_;
    std::optional<LocalizedMessage> problem_;
    std::optional<LocalizedMessage> problemAtOpen_;
};

}  // namespace qm
