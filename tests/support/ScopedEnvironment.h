#pragma once

#include <time.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace qm::testing {

// Sets an environment variable (or removes it, for a null value) for one scope and puts the
// earlier value back after. Time-zone changes take effect at once.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) previous_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
        ::tzset();
    }
    ~ScopedEnvironment() {
        previous_ ? ::setenv(name_, previous_->c_str(), 1) : ::unsetenv(name_);
        ::tzset();
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* name_;
    std::optional<std::string> previous_;
};

}  // namespace qm::testing
