#pragma once

#include <string>
#include <vector>

#include "core/execution/AuditReport.h"

// Reads the saved audit reports back.
namespace qm::AuditReportReader {

// Every file of the folder (hidden ones too, no recursion) whose extension is exactly "json" that
// decodes as an audit report, in listing order. Files that cannot be read or decoded are left out;
// a folder that cannot be listed gives none. Never fails.
std::vector<AuditReport> reports(const std::string& directory);

}  // namespace qm::AuditReportReader
