#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

#include "app/model/LanguageChoice.h"

namespace qm {

// The interface language's choice reaches its file in the order it was made, though each save
// runs on whichever worker comes first: a save writes the newest choice, under one lock, so an
// older choice never lands after a newer one.
class LanguageSaveQueue {
public:
    using Write = std::function<void(const std::string& path, LanguageChoice choice)>;

    LanguageSaveQueue(std::string path, Write write) : path_(std::move(path)), write_(std::move(write)) {}

    // Called in the order the choices were made (the GUI thread).
    void queue(LanguageChoice choice) { newest_.store(choice, std::memory_order_release); }
    // On a worker: writes the newest choice; throws what the write throws.
    void writeNewest() {
        const std::lock_guard writing(writing_);
        write_(path_, newest_.load(std::memory_order_acquire));
    }

private:
    const std::string path_;
    const Write write_;
    std::mutex writing_;
    std::atomic<LanguageChoice> newest_{LanguageChoice::automatic};
};

}  // namespace qm
