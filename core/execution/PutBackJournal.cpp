#include "core/execution/PutBackJournal.h"

#include "core/base/Utf8Text.h"
#include "core/fs/SmallFile.h"

namespace qm::PutBackJournal {

namespace {

constexpr std::string_view putBackWord = "putBack";
// Far above any journal a person's runs write; a larger file is not read into memory.
constexpr std::uint64_t journalLimit = 256ull << 20;

bool isText(const json::Value& object, const char* key, std::string_view expected) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() && found->get_ref<const std::string&>() == expected;
}

}  // namespace

ExecutionJournal::Record record(const TrashedItem& item, const std::optional<PutBackState>& refusal, Timestamp at) {
    return {{"event", std::string(putBackWord)},
            {"item", item.id()},
            {"from", item.trashPath},
            {"to", item.originalPath},
            {"result", refusal ? "refused: " + refusal->explanation().english : std::string(putBackWord)},
            {"at", json::detail::isoText(at)}};
}

std::map<std::string, Timestamp> putBackDates(const std::string& journalPath) {
    std::map<std::string, Timestamp> dates;
    const auto bytes = readSmallFile(journalPath, journalLimit);
    if (!bytes) return dates;
    const std::string text(bytes->begin(), bytes->end());
    if (utf8Repaired(text) != text) return dates;  // not UTF-8: read as no put backs
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const auto line = std::string_view(text).substr(start, end - start);
        start = end + 1;
        const auto object = json::Value::parse(line, nullptr, false);
        if (object.is_discarded() || !object.is_object()) continue;
        if (!isText(object, "event", putBackWord) || !isText(object, "result", putBackWord)) continue;
        const auto item = object.find("item");
        const auto at = object.find("at");
        if (item == object.end() || !item->is_string() || at == object.end() || !at->is_string()) continue;
        if (const auto date = json::detail::isoTime(at->get_ref<const std::string&>())) {
            dates[item->get<std::string>()] = *date;
        }
    }
    return dates;
}

}  // namespace qm::PutBackJournal
