#pragma once

#include <functional>
#include <optional>
#include <string>

namespace qm {

// The screens' password dialog, as the password check asks it: GUI thread only. It shows the
// reason and the cancel title, and calls `answer` once with the password, or with none when the
// person cancels. It never waits: the dialog opens and answers later.
class PasswordPrompting {
public:
    using Answer = std::function<void(std::optional<std::string> password)>;

    virtual ~PasswordPrompting() = default;
    virtual void askPassword(const std::string& reason, const std::string& cancelTitle, Answer answer) = 0;
};

}  // namespace qm
