#include "core/protection/GlobPattern.h"

#include <fnmatch.h>

#include "core/base/UnicodeText.h"

namespace qm {
namespace {

// The longest run of plain characters between wildcards that holds only ASCII, lower-cased.
// Analysis stops at the first bracket expression or escape, whose meaning a plain run cannot
// capture; the run before it still counts. A non-ASCII run is passed over: case folding may map
// its characters onto others.
std::string longestLiteral(std::string_view pattern) {
    std::string_view longest;
    std::size_t runStart = 0;
    const auto consider = [&](std::size_t end) {
        const std::string_view run = pattern.substr(runStart, end - runStart);
        if (run.size() > longest.size() && isASCII(run)) longest = run;
    };
    std::size_t index = 0;
    for (; index < pattern.size() && pattern[index] != '[' && pattern[index] != '\\'; ++index) {
        if (pattern[index] == '*' || pattern[index] == '?') {
            consider(index);
            runStart = index + 1;
        }
    }
    consider(index);
    std::string literal(longest);
    for (char& c : literal) c = lowercasedASCII(c);
    return literal;
}

}  // namespace

GlobPattern::GlobPattern(std::string pattern) : pattern_(std::move(pattern)), requiredLiteral_(longestLiteral(pattern_)) {}

bool GlobPattern::matches(const std::string& text) const {
    return fnmatch(pattern_.c_str(), text.c_str(), FNM_CASEFOLD) == 0;
}

}  // namespace qm
