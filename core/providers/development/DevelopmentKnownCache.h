#pragma once

#include <string>
#include <vector>

#include "core/catalog/LocalizedMessage.h"
#include "core/model/ItemClass.h"
#include "core/model/Priority.h"
#include "core/model/RuleID.h"

namespace qm {

// One known cache folder of a development tool, shared between all projects.
struct DevelopmentKnownCache {
    std::string path;  // with a leading "~/" for the home folder
    LocalizedMessage name;
    LocalizedMessage owner;  // the tool family; an empty key is shown as it is
    RuleID rule;             // in section "C"
    std::vector<std::string> processNames;
    ItemClass itemClass = ItemClass::reviewFirst;
    Priority priority = Priority::checkDependencies;
    LocalizedMessage summary;
    LocalizedMessage recreate;
};

}  // namespace qm
