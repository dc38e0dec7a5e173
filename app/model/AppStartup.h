#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "app/model/Dependencies.h"
#include "app/model/LogSink.h"
#include "core/catalog/LocalizedMessage.h"

namespace qm {

class AppModel;

// Builds the app's one model, or says why it cannot.
namespace AppStartup {

// Why start-up failed: the text the main window shows instead of its content, and a one-line
// technical summary, also written to the log. A data folder that cannot be opened adds what to do
// about it, naming the folder in the way.
struct Failure {
    LocalizedMessage message;
    std::string summary;
    std::optional<LocalizedMessage> advice{};

    bool operator==(const Failure&) const = default;
};

// The ready model (owned by the caller from then on), or the failure.
using Outcome = std::variant<std::unique_ptr<AppModel>, Failure>;

// "Tide Well could not open its data folder. See Console for details.", shown as is in every
// language.
const LocalizedMessage& dataFolderMessage();

// The summary of an error: the case of a user-lookup error without its value; for a file-system
// error its case and errno, and the path's own cause; else the error's type.
std::string errorSummary(const std::exception_ptr& error);

// Builds the services with `build` and the model on them. Logs "Model ready." or, at error level,
// "Model could not start: <summary>. Detail: <private>": the error's full text may name the
// user's folders, so it never reaches the log. Never throws.
Outcome make(const std::function<Dependencies()>& build, LogSink& log);

}  // namespace AppStartup
}  // namespace qm
