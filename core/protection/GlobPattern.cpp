#include "core/protection/GlobPattern.h"

#include <fnmatch.h>

#include "core/protection/UnicodeText.h"

namespace qm {
namespace {

std::string asciiFolded(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

// The longest run of plain characters between wildcards that holds only ASCII. Analysis stops at
// the first bracket expression or escape, whose meaning a plain run cannot capture; the run before
// it still counts. A non-ASCII run is passed over: case folding may map its characters onto others.
std::string longestLiteral(std::string_view pattern) {
    std::string_view longest;
    std::size_t runStart = 0;
    const auto consider = [&](std::size_t end) {
        const std::string_view run = pattern.substr(runStart, end - runStart);
        if (run.size() > longest.size() && isASCII(run)) longest = run;
    };
    for (std::size_t index = 0; index < pattern.size(); ++index) {
        const char c = pattern[index];
        if (c == '[' || c == '\\') {
            consider(index);
            return asciiFolded(longest);
        }
        if (c == '*' || c == '?') {
            consider(index);
            runStart = index + 1;
        }
    }
    consider(pattern.size());
    return asciiFolded(longest);
}

}  // namespace

GlobPattern::Subject::Subject(const std::string& text) : text_(text), isASCII_(isASCII(text)) {
    if (isASCII_) folded_ = asciiFolded(text);
}

GlobPattern::GlobPattern(std::string pattern) : pattern_(std::move(pattern)), requiredLiteral_(longestLiteral(pattern_)) {}

bool GlobPattern::matches(const Subject& subject) const {
    // Folding an ASCII text can only bring together what folding the literal did, in any locale.
    if (!requiredLiteral_.empty() && subject.isASCII_ && subject.folded_.find(requiredLiteral_) == std::string::npos) {
        return false;
    }
    return fnmatch(pattern_.c_str(), subject.text_.c_str(), FNM_CASEFOLD) == 0;
}

}  // namespace qm
