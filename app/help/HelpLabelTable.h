#pragma once

#include <map>
#include <string>

#include "app/help/HelpCatalogLoader.h"
#include "core/catalog/LocalizedMessage.h"

namespace qm {

// The interface labels help texts may quote, by catalog key: each is the message the app's own
// control shows, so a quoted label reads as the control does, in the reader's language.
const std::map<std::string, LocalizedMessage, std::less<>>& helpLabelTable();
// The table's keys, as the catalog loader takes them.
HelpCatalogLoader::LabelKeys helpLabelKeys();

}  // namespace qm
