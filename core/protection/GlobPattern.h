#pragma once

#include <string>

namespace qm {

// A shell-style pattern matched by fnmatch(3) with FNM_CASEFOLD alone: "*" and "?" match "/"
// too, and a leading "." needs no explicit match. The pattern is used as given; one that fnmatch
// cannot use matches nothing.
class GlobPattern {
public:
    explicit GlobPattern(std::string pattern);

    const std::string& pattern() const { return pattern_; }

    // A run of the pattern's plain characters, ASCII only and lower-cased, that every ASCII text
    // the pattern matches contains, ignoring ASCII case; empty when the pattern has none to rely
    // on. Texts beyond ASCII may hold characters that fold onto ASCII letters, so for them only
    // matches() can tell.
    const std::string& requiredLiteral() const { return requiredLiteral_; }

    bool matches(const std::string& text) const;

    bool operator==(const GlobPattern& other) const { return pattern_ == other.pattern_; }

private:
    std::string pattern_;
    std::string requiredLiteral_;
};

}  // namespace qm
