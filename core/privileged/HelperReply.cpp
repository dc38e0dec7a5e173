#include "core/privileged/HelperReply.h"

namespace qm::HelperReply {

LocalizedMessage message(const std::string& reason) { return LocalizedMessage::verbatim(reason); }

}  // namespace qm::HelperReply
