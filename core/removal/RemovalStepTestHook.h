#pragma once

#include <functional>
#include <string>

namespace qm {

// TEST ONLY. Puts a test's change into the exact windows where another process could act during a
// permanent removal, instead of hoping a racing thread lands there. While a hook lives, every
// removal on the thread that made it calls it just before each step that acts on an entry by name
// in a folder others reach, after that entry was examined, and before each removal in the staging
// folder (where a test may stop a removal). Production code never creates one.
class RemovalStepTestHook {
public:
    enum class Step {
        enter,     // opening a folder to remove what it holds
        moveIn,    // moving the entry into the staging folder to check and remove it
        remove,    // removing the entry, checked, from the staging folder (no other process reaches it)
        moveBack,  // moving a changed entry back to its name
        empty,     // emptying a reviewed file in place, checked through its descriptor, to make room
        emptied,   // a reviewed file was just emptied in place to make room (others may take the room)
    };
    // Called with the step and the entry's path relative to the item ("" for the item itself).
    using Action = std::function<void(Step step, const std::string& relativePath)>;

    explicit RemovalStepTestHook(Action action);
    ~RemovalStepTestHook();
    RemovalStepTestHook(const RemovalStepTestHook&) = delete;
    RemovalStepTestHook& operator=(const RemovalStepTestHook&) = delete;

    // Runs the calling thread's hook, if any.
    static void reached(Step step, const std::string& relativePath);

private:
    Action action_;
    const RemovalStepTestHook* previous_;
};

}  // namespace qm
