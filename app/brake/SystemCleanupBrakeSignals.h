#pragma once

#include <thread>

#include "app/brake/CleanupBrakeSignals.h"
#include "app/brake/NetworkAvailability.h"
#include "core/base/FileDescriptor.h"
#include "core/privileged/SdBus.h"

namespace qm {

// The system's signals on one thread of its own: waking from sleep, from logind's PrepareForSleep
// on the system bus (no bus, no wake signal), and the network's return, from rtnetlink's link and
// route notifications (a default route on an up, non-loopback link after none). Destruction
// stops the thread and joins it.
class SystemCleanupBrakeSignals final : public CleanupBrakeSignals {
public:
    explicit SystemCleanupBrakeSignals(Handler handler);
    ~SystemCleanupBrakeSignals() override;
    SystemCleanupBrakeSignals(const SystemCleanupBrakeSignals&) = delete;
    SystemCleanupBrakeSignals& operator=(const SystemCleanupBrakeSignals&) = delete;

private:
    struct SlotRelease {
        void operator()(sd_bus_slot* slot) const { sd_bus_slot_unref(slot); }
    };

    void run();
    void reportNetwork();
    static int preparingForSleep(sd_bus_message* message, void* context, sd_bus_error* error);

    Handler handler_;
    NetworkAvailability network_;
    FileDescriptor routes_;
    FileDescriptor stop_;
    SdBus::Bus bus_;
    std::unique_ptr<sd_bus_slot, SlotRelease> sleepSlot_;
    // Last, so it is joined first, while the bus and the descriptors it reads still live.
    std::jthread thread_;
};

}  // namespace qm
