/*
 * Parses the text of /proc files that the caller has already read, without opening anything
 * itself. The readers cut the text into words with procWords, the two that look for a label first
 * finding their line with procLineAfter, and convert the words with procDecimal. A missing or
 * malformed piece makes the whole result none, never a zero that could pass for a real value. The
 * helpers return views into the caller's text; only the short name is copied out.
 */
#include "core/system/ProcFiles.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace qm::ProcFiles {
namespace {

// The kernel's flag of a kernel thread (PF_KTHREAD).
constexpr std::uint64_t kKernelThreadFlag = 0x00200000;

template <class T>
std::optional<T> procDecimal(std::string_view text) {
    // The number must fill the whole text: "12a", " 7", "+5", an empty text and a value too large
    // for T all give none.
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The blank-separated words of the text, at most `count` of them.
std::vector<std::string_view> procWords(std::string_view text, std::size_t count) {
    std::vector<std::string_view> result;
    constexpr std::string_view kBlanks = " \t\n";
    std::size_t start = text.find_first_not_of(kBlanks);
    while (start != std::string_view::npos && result.size() < count) {
        const std::size_t end = text.find_first_of(kBlanks, start);
        result.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        start = end == std::string_view::npos ? end : text.find_first_not_of(kBlanks, end);
    }
    return result;
}

// The rest of the first line that begins with `label`; none without one.
std::optional<std::string_view> procLineAfter(std::string_view text, std::string_view label) {
    for (std::size_t start = 0; start < text.size();) {
        // A last line without a newline ends at the text's size; start then moves past the size
        // and the loop stops.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        if (line.starts_with(label)) return line.substr(label.size());
        start = end + 1;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::int32_t> readEntryNumber(std::string_view name) { return procDecimal<std::int32_t>(name); }

bool Stat::isKernelThread() const { return (flags & kKernelThreadFlag) != 0; }

std::optional<Stat> readStat(std::string_view text) {
    // The name is the text between the first "(" and the last ")"; the fields after it are
    // plain, beginning with field 3 (the state).
    const auto open = text.find(" (");
    // The last ")" is sought because the name may hold some itself: in "7 (a) b) S 1", open is 1
    // and close is 7, so the name is the 4 characters from position 3, "a) b".
    const auto close = text.rfind(')');
    // With close equal to open + 2 the name is empty, which is allowed; a smaller close would make
    // the name's length below wrap around.
    if (open == std::string_view::npos || close == std::string_view::npos || close < open + 2) return std::nullopt;
    const auto pid = procDecimal<std::int32_t>(text.substr(0, open));
    // Field n stands at index n - 3: the parent (4) at 1, the flags (9) at 6, the start time (22)
    // at 19. Hence 20 words are needed, and later ones are not split.
    const auto fields = procWords(text.substr(close + 1), 20);
    if (!pid || fields.size() < 20) return std::nullopt;
    const auto parentPID = procDecimal<std::int32_t>(fields[1]);
    const auto flags = procDecimal<std::uint64_t>(fields[6]);
    const auto startTime = procDecimal<std::uint64_t>(fields[19]);
    if (!parentPID || !flags || !startTime) return std::nullopt;
    return Stat{*pid, std::string(text.substr(open + 2, close - open - 2)), *parentPID, *flags, *startTime};
}

std::optional<std::uint32_t> readEffectiveUID(std::string_view text) {
    constexpr std::string_view kLabel = "Uid:";
    const auto line = procLineAfter(text, kLabel);
    if (!line) return std::nullopt;
    const auto ids = procWords(*line, 2);
    // The first number is not returned, but it must parse too, so a damaged line gives none. "Uid:
    // 1000 0 0 0" gives 0.
    if (ids.size() < 2 || !procDecimal<std::uint32_t>(ids[0])) return std::nullopt;
    return procDecimal<std::uint32_t>(ids[1]);
}

std::optional<std::uint64_t> readTasksMade(std::string_view text) {
    const auto line = procLineAfter(text, "processes ");
    if (!line) return std::nullopt;
    // Two words are asked for so that a surplus one shows: "processes 51" gives 51, "processes 51
    // 9" gives none.
    const auto words = procWords(*line, 2);
    if (words.size() != 1) return std::nullopt;
    return procDecimal<std::uint64_t>(words[0]);
}

}  // namespace qm::ProcFiles
