/*
 * Builds the execution engine for each removal run. make() returns a function that keeps the
 * shared parts and, for every call, joins them with that run's protection and journal through
 * services().
 */
#include "app/model/AppEngineFactory.h"

#include "core/fs/FreeSpaceMeter.h"
#include "core/providers/finalcut/FinalCutProvider.h"

namespace qm::AppEngineFactory {

ExecutionEngine::Services services(const Shared& shared, ProtectionEngine protection,
                                   std::shared_ptr<ExecutionJournal> journal) {
    return ExecutionEngine::Services{
        .user = shared.user,
        .protection = std::move(protection),
        .processes = shared.processes,
        .freeSpace = std::make_shared<FreeSpaceMeter>(),
        .journal = std::move(journal),
        .tools = shared.tools,
        .checkPrecondition = &FinalCutProvider::checkPrecondition,
        .clock = shared.clock,
        .sleep = shared.sleep,
    };
}

Dependencies::EngineFactory make(Shared shared) {
    // The closure owns its copy of the shared parts, so it can be called many times after make()
    // has returned; each call copies from it and leaves it unchanged.
    return [shared = std::move(shared)](ProtectionEngine protection, std::shared_ptr<ExecutionJournal> journal) {
        return std::make_shared<ExecutionEngine>(services(shared, std::move(protection), std::move(journal)));
    };
}

}  // namespace qm::AppEngineFactory
