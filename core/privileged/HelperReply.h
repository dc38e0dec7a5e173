#pragma once
#include <cstdint>
#include <string>
#include "core/catalog/LocalizedMessage.h"

// The reasons that cross from the helper to the app as English texts: the messages the helper's
// request service sends, and the way back from a received text to the message it was made from.
namespace qm::HelperReply {

// The message the helper made the reason from, with its key and arguments, found by matching the
// text against the patterns of every reason message in a fixed order (each rebuilt and compared
// with the text, so only the exact form the helper writes is accepted); otherwise the text as a
// verbatim message. Never fails; may be called from any thread.
LocalizedMessage message(const std::string& reason);

// The reason's English as the helper sends it: its answer is UTF-8 JSON, so a name it quotes in
// other bytes (an entry inside the item) is sent with U+FFFD in their place, never left unsent.
std::string text(const LocalizedMessage& reason);

// The message whose English is the reason, among those the validator puts after "Protected: "
// (the built-in profile's rule reasons, the Always keep reasons, the fallback and the refusals of
// hidden-folder caches and plug-ins); otherwise the text as a verbatim message.
LocalizedMessage protectionReason(const std::string& reason);

// The messages of the helper's request service.
LocalizedMessage malformedRequest();
LocalizedMessage missingAuthorization();
LocalizedMessage invalidAuthorization();
LocalizedMessage authorizationCancelled();
LocalizedMessage authorizationDenied();
LocalizedMessage authorizationFailed(std::int32_t status);
LocalizedMessage indexMeasured();
LocalizedMessage mdutilExited(std::int32_t code);

}  // namespace qm::HelperReply
