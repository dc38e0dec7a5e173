#include "core/fs/ArchiveListing.h"

#include "core/catalog/L.h"
#include "core/model/NumberFormatting.h"

namespace qm::ArchiveInspector {

LocalizedMessage tooManyEntriesProblem() {
    return L::core::archive::problemTooManyEntries(currentNumberFormatter()->grouped(maxListedEntries));
}

}  // namespace qm::ArchiveInspector
