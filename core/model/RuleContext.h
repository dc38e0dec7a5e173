#pragma once

#include "core/model/Json.h"

namespace qm {

// Where the protection engine applies a rule. Its raw value is the case name.
enum class RuleContext { everywhere, vendorNames, credentialNames };
QM_JSON_ENUM(RuleContext, everywhere, vendorNames, credentialNames)

}  // namespace qm
