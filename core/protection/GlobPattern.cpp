#include "core/protection/GlobPattern.h"

#include <fnmatch.h>

#include "core/base/UnicodeText.h"

namespace qm {
namespace {

// Where the bracket expression opening at `open` ends (just past its "]") when it is a plain list
// of characters and ranges, which matches one character as "?" does; npos for one holding a
// class, an equivalence class, a collating symbol or an escape, for one left open, which fnmatch
// reads as a plain "[", and for one opening with "^", which only some environments negate.
std::size_t plainBracketEnd(std::string_view pattern, std::size_t open) {
    std::size_t at = open + 1;
    if (at < pattern.size() && pattern[at] == '^') return std::string_view::npos;
    if (at < pattern.size() && pattern[at] == '!') ++at;
    if (at < pattern.size() && pattern[at] == ']') ++at;  // a "]" first is one of the characters
    for (; at < pattern.size(); ++at) {
        if (pattern[at] == ']') return at + 1;
        if (pattern[at] == '[' || pattern[at] == '\\') return std::string_view::npos;
    }
    return std::string_view::npos;
}

// The longest run of plain characters between wildcards and plain bracket expressions that holds
// only ASCII, lower-cased. Analysis stops at the first escape or other bracket expression, whose
// meaning a plain run cannot capture; the run before it still counts. A non-ASCII run is passed
// over: case folding may map its characters onto others.
std::string longestLiteral(std::string_view pattern) {
    std::string_view longest;
    std::size_t runStart = 0;
    const auto consider = [&](std::size_t end) {
        const std::string_view run = pattern.substr(runStart, end - runStart);
        if (run.size() > longest.size() && isASCII(run)) longest = run;
    };
    std::size_t index = 0;
    while (index < pattern.size() && pattern[index] != '\\') {
        if (pattern[index] == '*' || pattern[index] == '?') {
            consider(index);
            runStart = ++index;
        } else if (pattern[index] == '[') {
            const std::size_t end = plainBracketEnd(pattern, index);
            if (end == std::string_view::npos) break;
            consider(index);
            runStart = index = end;
        } else {
            ++index;
        }
    }
    consider(index);
    std::string literal(longest);
    for (char& c : literal) c = lowercasedASCII(c);
    return literal;
}

}  // namespace

GlobPattern::GlobPattern(std::string pattern)
    : pattern_(std::move(pattern)), requiredLiteral_(longestLiteral(pattern_)) {}

bool GlobPattern::matches(const std::string& text) const {
    return fnmatch(pattern_.c_str(), text.c_str(), FNM_CASEFOLD) == 0;
}

}  // namespace qm
