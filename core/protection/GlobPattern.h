#pragma once

#include <string>

namespace qm {

// A shell-style pattern matched by fnmatch(3) with FNM_CASEFOLD alone: "*" and "?" match "/"
// too, and a leading "." needs no explicit match. The pattern is used as given; one that fnmatch
// cannot use matches nothing. Before calling fnmatch, a literal run of the pattern that every
// match must contain is looked for in the text, which answers most non-matches cheaply.
class GlobPattern {
public:
    // A text to match, with its ASCII letters folded to lower case once for every pattern tried.
    class Subject {
    public:
        explicit Subject(const std::string& text);

    private:
        friend class GlobPattern;
        const std::string& text_;
        std::string folded_;
        bool isASCII_;
    };

    explicit GlobPattern(std::string pattern);

    const std::string& pattern() const { return pattern_; }

    bool matches(const Subject& subject) const;
    bool matches(const std::string& text) const { return matches(Subject(text)); }

    bool operator==(const GlobPattern& other) const { return pattern_ == other.pattern_; }

private:
    std::string pattern_;
    // ASCII, lower case; empty when the pattern has no literal run that can be checked this way.
    std::string requiredLiteral_;
};

}  // namespace qm
