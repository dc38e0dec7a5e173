/*
 * Derives the literal pieces of a message from its builder and uses them to cut arguments out of a
 * text. A probed pattern remembers the order in which the arguments appeared, which the caller
 * needs to put captures back into the builder's order before calling make.
 */
#include "core/privileged/HelperReplyPattern.h"

#include <algorithm>
#include <utility>

namespace qm::HelperReply {

Pattern Pattern::exact(const LocalizedMessage& message) {
    return Pattern{std::vector<std::string>{message.english}, {}, [message](const std::vector<std::string>&) {
                       return std::optional<LocalizedMessage>(message);
                   }};
}

Pattern Pattern::probed(std::size_t argumentCount, Make make) {
    Pattern pattern{std::nullopt, {}, std::move(make)};
    std::vector<std::string> probes;
    // The probes have equal length and differ, so none can be found inside another.
    for (std::size_t index = 0; index < argumentCount; ++index) probes.push_back(std::to_string(1900000101 + index));
    const auto probe = pattern.make(probes);
    if (!probe) return pattern;
    const std::string& text = probe->english;

    std::vector<std::pair<std::size_t, std::size_t>> found;  // (start, probe index)
    for (std::size_t index = 0; index < probes.size(); ++index) {
        const auto start = text.find(probes[index]);
        if (start != std::string::npos) found.emplace_back(start, index);
    }
    // A builder that does not show one of its arguments cannot be recognised.
    if (found.size() < argumentCount) return pattern;
    // Sorted by position, since a text may show its second argument first.
    std::ranges::sort(found);

    std::vector<std::string> parts;
    std::size_t cursor = 0;
    for (const auto& [start, index] : found) {
        // For "A 1900000101 of 1900000102" the pieces are "A ", " of " and a final empty one.
        parts.push_back(text.substr(cursor, start - cursor));
        cursor = start + probes[index].size();
        pattern.order.push_back(index);
    }
    parts.push_back(text.substr(cursor));
    pattern.parts = std::move(parts);
    return pattern;
}

std::optional<std::vector<std::string>> Pattern::captures(std::string_view text) const {
    if (!parts || parts->empty()) return std::nullopt;
    const auto& pieces = *parts;
    if (pieces.size() == 1) {
        // An empty list means a match without arguments, unlike none.
        if (text == pieces.front()) return std::vector<std::string>{};
        return std::nullopt;
    }
    const std::string& first = pieces.front();
    const std::string& last = pieces.back();
    // The length test prevents overlap: "aba" does not fit the pieces "ab" and "ba".
    if (text.size() < first.size() + last.size() || !text.starts_with(first) || !text.ends_with(last)) {
        return std::nullopt;
    }
    std::string_view rest = text.substr(first.size(), text.size() - first.size() - last.size());
    std::vector<std::string> captured;
    for (std::size_t index = 1; index + 1 < pieces.size(); ++index) {
        // With the pieces "(", ", " and ")", the text "(a, b, c)" gives "a" and "b, c": the last
        // argument takes whatever remains.
        const auto at = rest.find(pieces[index]);
        if (at == std::string_view::npos) return std::nullopt;
        captured.emplace_back(rest.substr(0, at));
        rest.remove_prefix(at + pieces[index].size());
    }
    captured.emplace_back(rest);
    return captured;
}

}  // namespace qm::HelperReply
