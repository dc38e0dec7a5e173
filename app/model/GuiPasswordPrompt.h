#pragma once

#include <memory>

#include "app/model/PasswordPrompting.h"
#include "platform/PamAuthenticationContext.h"

namespace qm::GuiPasswordPrompt {

// The prompt the password check calls on its worker: it asks `prompting` on the GUI thread and
// waits for the answer. A dialog that goes without answering, a call made on the GUI thread itself
// (which would wait on itself) and an app without an event loop all count as cancelled.
PamAuthenticationContext::Prompt make(std::shared_ptr<PasswordPrompting> prompting);

}  // namespace qm::GuiPasswordPrompt
