// Feeds arbitrary bytes to the app's data files as they are read from the data folder: the first
// byte picks the file (settings, the Always keep list, the hash cache, an audit report, the
// execution journal's put-back records) and the rest is written to it and opened as the app
// opens it. Checks that what is read writes and reads back the same, that a damaged file gives a
// problem and defaults rather than a failure, and that the hash cache keeps only usable entries.
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/duplicates/HashCacheFile.h"
#include "core/execution/AuditReportReader.h"
#include "core/execution/PutBackJournal.h"
#include "core/model/Json.h"
#include "core/settings/ExclusionStore.h"
#include "core/settings/SettingsStore.h"

namespace {

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// The data folder of the run, removed when the fuzzer ends.
struct DataFolder {
    std::string path;

    DataFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "fuzz-data-stores.XXXXXX").string();
        require(::mkdtemp(pattern.data()) != nullptr);
        path = pattern;
    }
    ~DataFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }

    std::string file(std::string_view name) const { return path + "/" + std::string(name); }

    void write(std::string_view name, std::string_view bytes) const {
        std::ofstream(file(name), std::ios::binary | std::ios::trunc)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
};

const DataFolder& folder() {
    static const DataFolder instance;
    return instance;
}

constexpr const char* kHome = "/nonexistent/fuzz-home";

template <class T>
void requireRoundTrip(const T& value) {
    const std::string text = qm::json::Encoder::shared().text(value);
    require(qm::json::Decoder::iso8601().read<T>(text) == value);
}

void settings(std::string_view bytes) {
    folder().write("settings.json", bytes);
    const qm::SettingsStore store(folder().path, kHome);
    const auto snapshot = store.snapshot();
    require(snapshot.problem == store.problemAtOpen());
    if (snapshot.problem) require(snapshot.settings == qm::AppSettings::defaults(kHome));
    requireRoundTrip(snapshot.settings);
}

void alwaysKeep(std::string_view bytes) {
    folder().write("exclusions.json", bytes);
    const qm::ExclusionStore store(folder().path, kHome);
    const auto snapshot = store.snapshot();
    if (snapshot.problem) require(snapshot.exclusions.empty());
    requireRoundTrip(snapshot.exclusions);
}

void hashCache(std::string_view bytes) {
    constexpr std::size_t maxEntries = 64;
    folder().write("duplicate-hashes.json", bytes);
    const auto entries = qm::HashCacheFile::load(folder().file("duplicate-hashes.json"), 1u << 20, maxEntries);
    if (!entries) return;
    require(entries->size() <= maxEntries);
    std::vector<qm::HashCache::Row> rows;
    for (const auto& entry : *entries) {
        require(qm::HashCacheFile::isHashText(entry.sha256));
        qm::HashCache::Row row{entry.key, {}};
        entry.sha256.copy(row.sha256.data(), row.sha256.size());
        rows.push_back(row);
    }
    const std::vector<std::span<const qm::HashCache::Row>> pieces{rows};
    qm::HashCacheFile::write(folder().file("rewritten-hashes.json"), pieces);
    require(qm::HashCacheFile::load(folder().file("rewritten-hashes.json"), 1u << 20, maxEntries) == entries);
}

void auditReport(std::string_view bytes) {
    const std::string reports = folder().file("Reports");
    std::filesystem::create_directories(reports);
    folder().write("Reports/report.json", bytes);
    const auto found = qm::AuditReportReader::reports(reports);
    require(found.size() <= 1);
    for (const auto& report : found) requireRoundTrip(report);
}

// Only a line with the successful put-back words gives a date.
void putBackJournal(std::string_view bytes) {
    folder().write("execution-journal.jsonl", bytes);
    const auto dates = qm::PutBackJournal::putBackDates(folder().file("execution-journal.jsonl"));
    require(dates.empty() || bytes.find("putBack") != std::string_view::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 5) {
        case 0:
            settings(bytes);
            break;
        case 1:
            alwaysKeep(bytes);
            break;
        case 2:
            hashCache(bytes);
            break;
        case 3:
            auditReport(bytes);
            break;
        default:
            putBackJournal(bytes);
            break;
    }
    return 0;
}
