#include "core/base/NameText.h"

#include <algorithm>

#include "core/base/UnicodeText.h"

namespace qm {

std::string_view nameExtension(std::string_view name) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    return name.substr(dot + 1);
}

bool endsWithAny(std::string_view text, std::span<const std::string_view> suffixes) {
    return std::any_of(suffixes.begin(), suffixes.end(), [text](std::string_view suffix) { return text.ends_with(suffix); });
}

std::string_view lastPathComponent(std::string_view path) {
    if (path == "/") return path;
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string bundleStem(std::string_view name) {
    std::string stem = lowercased(name);
    stem.resize(std::min(stem.size(), stem.find('.')));
    return stem;
}

bool isASCIIAlphanumeric(std::string_view text) {
    return std::all_of(text.begin(), text.end(), isASCIILetterOrDigit);
}

}  // namespace qm
