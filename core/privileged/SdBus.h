#pragma once
#include <systemd/sd-bus.h>

#include <memory>

// Owning handles of sd-bus objects: each is released exactly once on every way out of a scope.
namespace qm::SdBus {

struct BusRelease {
    void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
struct MessageRelease {
    void operator()(sd_bus_message* message) const { sd_bus_message_unref(message); }
};
using Bus = std::unique_ptr<sd_bus, BusRelease>;
using Message = std::unique_ptr<sd_bus_message, MessageRelease>;

// An error a call may fill in, freed with the scope.
struct Error {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    Error() = default;
    Error(const Error&) = delete;
    Error& operator=(const Error&) = delete;
    ~Error() { sd_bus_error_free(&error); }
    bool named(const char* name) const { return sd_bus_error_has_name(&error, name) != 0; }
};

// A new connection to the system bus; null with `status` set to the negative errno when none.
inline Bus systemBus(int& status) {
    sd_bus* bus = nullptr;
    status = sd_bus_open_system(&bus);
    return Bus(status < 0 ? nullptr : bus);
}

}  // namespace qm::SdBus
