#include "core/execution/AuditReportReader.h"

#include "core/base/NameText.h"
#include "core/fs/ListDirectory.h"
#include "core/fs/SmallFile.h"

namespace qm::AuditReportReader {

namespace {

// Far above the report of any plan a person confirms; a larger file is not read into memory.
constexpr std::uint64_t reportLimit = 256ull << 20;

}  // namespace

std::vector<AuditReport> reports(const std::string& directory) {
    std::vector<MeasuredEntry> entries;
    try {
        entries = listDirectory(directory);
    } catch (const std::exception&) {
        return {};
    }
    std::vector<AuditReport> found;
    for (const auto& entry : entries) {
        if (nameExtension(lastPathComponent(entry.path)) != "json") continue;
        const auto bytes = readSmallFile(entry.path, reportLimit);
        if (!bytes) continue;
        try {
            auto decoder = json::Decoder::iso8601();
            found.push_back(decoder.read<AuditReport>(
                std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size())));
        } catch (const std::exception&) {
            // Not a report of this app: invisible to put back.
        }
    }
    return found;
}

}  // namespace qm::AuditReportReader
