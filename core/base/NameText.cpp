/*
 * Cuts, tests and joins names and paths as plain text, without asking the file system. A returned
 * string_view points into the caller's text, which must outlive it.
 */
#include "core/base/NameText.h"

#include <algorithm>

#include "core/base/TextPieces.h"
#include "core/base/UnicodeText.h"

namespace qm {

std::string_view nameExtension(std::string_view name) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    return name.substr(dot + 1);
}

bool endsWithAny(std::string_view text, std::span<const std::string_view> suffixes) {
    return std::any_of(suffixes.begin(), suffixes.end(),
                       [text](std::string_view suffix) { return text.ends_with(suffix); });
}

std::string_view lastPathComponent(std::string_view path) {
    // Without this case the root would come out empty, as "a/" does below.
    if (path == "/") return path;
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string parentFolderPath(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

std::string bundleStem(std::string_view name) {
    std::string stem = lowercased(name);
    // With no "." find gives npos, the largest size, so min keeps the whole length; ".env" shrinks
    // to empty.
    stem.resize(std::min(stem.size(), stem.find('.')));
    return stem;
}

bool isASCIIAlphanumeric(std::string_view text) { return std::all_of(text.begin(), text.end(), isASCIILetterOrDigit); }

std::string replacingAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string result;
    std::size_t start = 0;
    // An empty `from` would match without ever moving `start` on, so it skips the loop. Matches
    // never overlap: "aaa" with "aa" replaced by "b" gives "ba".
    for (std::size_t at = text.find(from); !from.empty() && at != std::string_view::npos; at = text.find(from, start)) {
        result.append(text.substr(start, at - start)).append(to);
        start = at + from.size();
    }
    return result.append(text.substr(start));
}

std::vector<std::string> nonEmptyPieceStrings(std::string_view text, char separator) {
    const auto views = nonEmptyPieces(text, separator);
    return {views.begin(), views.end()};
}

std::string joinedText(const std::vector<std::string>& parts, std::string_view separator) {
    std::string result;
    for (const auto& part : parts) {
        // Compares addresses, not texts, so a later part equal to the first still gets its
        // separator.
        if (&part != &parts.front()) result.append(separator);
        result.append(part);
    }
    return result;
}

}  // namespace qm
