/*
 * Applies pause, resume and cancel to one control, its signal and, recursively, its children, with
 * this control's lock held over the whole step; state_ and the signal change together in
 * setState().
 */
#include "core/concurrency/ScanControl.h"

namespace qm {

ScanControl::ScanControl() : signal_(std::make_shared<ControlSignal>()) {}

std::shared_ptr<ScanControl> ScanControl::makeChild() {
    auto child = std::make_shared<ScanControl>();
    // Held from reading the state until the child is listed, so a concurrent pause or cancel is
    // either copied here or reaches the child through children_.
    std::lock_guard lock(mutex_);
    if (state_ == State::paused) {
        child->pause();
    } else if (state_ == State::cancelled) {
        child->cancel();
    }
    children_.push_back(child);
    return child;
}

void ScanControl::pause() {
    std::lock_guard lock(mutex_);
    if (state_ == State::running) setState(State::paused);
    for (const auto& child : children_) child->pause();
}

void ScanControl::resume() {
    std::lock_guard lock(mutex_);
    if (state_ != State::paused) return;
    setState(State::running);
    for (const auto& child : children_) child->resume();
}

void ScanControl::cancel() {
    std::lock_guard lock(mutex_);
    // No later call leads out of cancelled: pause() needs running and resume() needs paused.
    setState(State::cancelled);
    for (const auto& child : children_) child->cancel();
}

void ScanControl::checkpoint() const {
    // The signal mirrors the state in the same step as every change, so waiting on it is
    // waiting on the control.
    signal_->checkpoint();
}

bool ScanControl::isCancelled() const { return state() == State::cancelled; }

ScanControl::State ScanControl::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

void ScanControl::setState(State state) {
    state_ = state;
    signal_->publish(state);
}

}  // namespace qm
