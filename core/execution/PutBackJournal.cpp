#include "core/execution/PutBackJournal.h"

#include "core/base/Utf8Text.h"
#include "core/execution/JournalLines.h"

namespace qm::PutBackJournal {

namespace {

constexpr std::string_view putBackWord = "putBack";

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
    // Line by line, a block at a time: a line that is not UTF-8 (one cut inside a character) is
    // passed over like any other that does not read, and a long history never fills the memory.
    JournalLines::forEach(journalPath, [&dates](std::string_view line) {
        if (utf8Repaired(line) != line) return;
        const auto object = json::Value::parse(line, nullptr, false);
        if (object.is_discarded() || !object.is_object()) return;
        if (!isText(object, "event", putBackWord) || !isText(object, "result", putBackWord)) return;
        const auto item = object.find("item");
        const auto at = object.find("at");
        if (item == object.end() || !item->is_string() || at == object.end() || !at->is_string()) return;
        if (const auto date = json::detail::isoTime(at->get_ref<const std::string&>())) {
            dates[item->get<std::string>()] = *date;
        }
    });
    return dates;
}

}  // namespace qm::PutBackJournal
