#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "app/model/CleanupBrakeStoring.h"

// Qt's `signals` keyword would turn the store's field of that name into an access specifier.
#pragma push_macro("signals")
#undef signals
#include "app/brake/WebsiteCleanupBrakeStore.h"
#pragma pop_macro("signals")

namespace qm {

// The cleanup brake's store as the model uses it. The store tells of new rules on whichever thread
// accepted the answer; this hands the word on to the GUI thread (the application's thread), where
// the model expects it, and drops it when there is no application.
class CleanupBrakeStoreConnection final : public CleanupBrakeStoring {
public:
    explicit CleanupBrakeStoreConnection(std::shared_ptr<WebsiteCleanupBrakeStore> store) : store_(std::move(store)) {}

    std::optional<CleanupBrake> brake() const override { return store_->brake(); }
    void refreshIfStale() override { store_->refreshIfStale(); }
    void start() override { store_->start(); }
    void appActivated() override { store_->trigger(CleanupBrakeTrigger::activation); }
    // The callback runs later on the GUI thread, never on the caller's.
    void setOnRulesChange(std::function<void()> callback) override;

private:
    std::shared_ptr<WebsiteCleanupBrakeStore> store_;
};

}  // namespace qm
