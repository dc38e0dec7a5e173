#include "core/protection/GlobRules.h"

#include <algorithm>
#include <cstdint>
#include <variant>

#include "core/base/NeedleSet.h"
#include "core/base/UnicodeText.h"
#include "core/protection/GlobPattern.h"

namespace qm {

struct GlobRules::Compiled {
    std::vector<ProtectionRule> rules;
    std::vector<GlobPattern> patterns;
    NeedleSet literals;
    // For each rule, the bit of its literal among the literals found; 0 when it has none to check.
    std::vector<std::uint64_t> literalBits;

    explicit Compiled(std::vector<ProtectionRule> given) {
        std::vector<std::string> required;
        for (ProtectionRule& rule : given) {
            const auto* glob = std::get_if<ProtectionMatcher::Glob>(&rule.matcher.value);
            if (!glob) continue;
            patterns.emplace_back(glob->pattern);
            if (!patterns.back().requiredLiteral().empty()) required.push_back(patterns.back().requiredLiteral());
            rules.push_back(std::move(rule));
        }
        literals = NeedleSet(std::move(required));
        const auto& sorted = literals.needles();
        for (const GlobPattern& pattern : patterns) {
            const auto found = std::lower_bound(sorted.begin(), sorted.end(), pattern.requiredLiteral());
            const auto position = static_cast<std::size_t>(found - sorted.begin());
            const bool checkable = !pattern.requiredLiteral().empty() && position < 64;
            literalBits.push_back(checkable ? std::uint64_t{1} << position : 0);
        }
    }
};

GlobRules::GlobRules() : GlobRules(std::vector<ProtectionRule>{}) {}

GlobRules::GlobRules(std::vector<ProtectionRule> rules) : compiled_(std::make_shared<const Compiled>(std::move(rules))) {}

const std::vector<ProtectionRule>& GlobRules::rules() const { return compiled_->rules; }

GlobRules::Screen::Screen(const Compiled& compiled, const std::string& text)
    : compiled_(compiled),
      text_(text),
      present_(compiled.rules.empty() ? 0 : compiled.literals.occurringFoldingASCII(text)) {}

bool GlobRules::Screen::mayMatch(std::size_t index) const {
    const std::uint64_t bit = compiled_.literalBits[index];
    if (bit == 0 || (present_ & bit) != 0) return true;
    if (letters_ == Letters::unread) letters_ = isASCII(text_) ? Letters::ascii : Letters::beyondASCII;
    return letters_ == Letters::beyondASCII;
}

GlobRules::Screen GlobRules::screen(const std::string& text) const { return Screen(*compiled_, text); }

bool GlobRules::matches(std::size_t index, const std::string& text) const {
    return compiled_->patterns[index].matches(text);
}

const ProtectionRule* GlobRules::firstMatch(const std::string& text) const {
    const Compiled& compiled = *compiled_;
    if (compiled.rules.empty()) return nullptr;
    const Screen screened(compiled, text);
    for (std::size_t index = 0; index < compiled.rules.size(); ++index) {
        if (screened.mayMatch(index) && compiled.patterns[index].matches(text)) return &compiled.rules[index];
    }
    return nullptr;
}

}  // namespace qm
