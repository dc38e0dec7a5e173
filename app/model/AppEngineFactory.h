#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "app/model/Dependencies.h"
#include "core/execution/ExecutionEngine.h"

// The execution engine of the app's removal runs, wired to the real system.
namespace qm::AppEngineFactory {

// What every run's engine shares: who runs the app, how processes are looked at, the tool runner
// (docker, and simctl through xcrun) and the clocks.
struct Shared {
    UserIdentity user;
    std::shared_ptr<const ProcessInspecting> processes;
    std::shared_ptr<ToolRunning> tools;
    std::function<Timestamp()> clock;
    std::function<void(std::chrono::milliseconds)> sleep;
};

// The engine's services for one run: the shared parts, a fresh free-space meter, the run's
// protection and journal, and the Final Cut originals checks for items carrying a precondition.
// Every call the engine makes through them runs on the engine's own thread.
ExecutionEngine::Services services(const Shared& shared, ProtectionEngine protection,
                                   std::shared_ptr<ExecutionJournal> journal);

// The model's engine factory over `services`.
Dependencies::EngineFactory make(Shared shared);

}  // namespace qm::AppEngineFactory
