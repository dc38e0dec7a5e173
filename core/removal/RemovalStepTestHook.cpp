/*
 * Links the calling thread's live hooks into a stack, where a reported step reaches only the
 * newest.
 */
#include "core/removal/RemovalStepTestHook.h"

#include <utility>

namespace qm {
namespace {

thread_local const RemovalStepTestHook* activeHook = nullptr;

}  // namespace

RemovalStepTestHook::RemovalStepTestHook(Action action) : action_(std::move(action)), previous_(activeHook) {
    activeHook = this;
}

// Hooks must be destroyed newest first, on their own thread.
RemovalStepTestHook::~RemovalStepTestHook() { activeHook = previous_; }

void RemovalStepTestHook::reached(Step step, const std::string& relativePath) {
    if (activeHook != nullptr) activeHook->action_(step, relativePath);
}

}  // namespace qm
