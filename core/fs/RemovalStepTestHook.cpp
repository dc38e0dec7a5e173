/*
 * Keeps a per-thread stack of hooks, linked through previous_, and hands a reported removal step
 * to the innermost one.
 */
#include "core/fs/RemovalStepTestHook.h"

#include <utility>

namespace qm {
namespace {

thread_local const RemovalStepTestHook* current = nullptr;

}  // namespace

RemovalStepTestHook::RemovalStepTestHook(Action action) : action_(std::move(action)), previous_(current) { current = this; }

// Right only when hooks end in the reverse order of their making.
RemovalStepTestHook::~RemovalStepTestHook() { current = previous_; }

void RemovalStepTestHook::reached(Step step, const std::string& relativePath) {
    if (current != nullptr) current->action_(step, relativePath);
}

}  // namespace qm
