#include "core/protection/GlobRules.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string_view>
#include <variant>

#include "core/base/NeedleSet.h"
#include "core/base/UnicodeText.h"
#include "core/protection/GlobPattern.h"

namespace qm {

struct GlobRules::Compiled {
    std::uint64_t serial;  // tells compiled rules apart where an address may be reused
    std::vector<ProtectionRule> rules;
    std::vector<GlobPattern> patterns;
    NeedleSet literals;
    // For each rule, the bit of its literal among the literals found; 0 when it has none to check.
    std::vector<std::uint64_t> literalBits;

    explicit Compiled(std::vector<ProtectionRule> given) : serial(nextSerial.fetch_add(1, std::memory_order_relaxed)) {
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

    static inline std::atomic<std::uint64_t> nextSerial{1};
};

namespace {

// The literals found in the folder part (up to its last "/") of the last path a thread screened,
// and in each shorter folder part met on the way to it: a walk's next folder part is mostly the
// same, its parent's, or a child's, whose literals follow from its parent's by reading its name.
class FolderLiterals {
public:
    struct Level {
        std::size_t length;
        std::uint64_t present;
        bool ascii;
    };

    const Level& of(const NeedleSet& literals, std::uint64_t serial, std::string_view folder) {
        if (serial != serial_) {
            serial_ = serial;
            folder_.clear();
            levels_.assign(1, Level{0, literals.occurringFoldingASCII(""), true});
        }
        if (folder == folder_) return levels_.back();
        const auto common = static_cast<std::size_t>(
            std::mismatch(folder.begin(), folder.end(), folder_.begin(), folder_.end()).first - folder.begin());
        while (levels_.back().length > common) levels_.pop_back();
        const Level from = levels_.back();
        if (from.length < folder.size()) {
            levels_.push_back(Level{folder.size(), literals.occurringFoldingASCII(folder, from.length, from.present),
                                    from.ascii && isASCII(folder.substr(from.length))});
        }
        folder_.assign(folder);
        return levels_.back();
    }

private:
    std::uint64_t serial_ = 0;
    std::string folder_;
    std::vector<Level> levels_;  // lengths ascending, each a folder part of folder_, the last all of it
};

}  // namespace

// No rules compile to the same thing every time: one set serves every empty GlobRules, so a policy
// made before its rules are given costs nothing to build.
GlobRules::GlobRules() {
    static const auto none = std::make_shared<const Compiled>(std::vector<ProtectionRule>{});
    compiled_ = none;
}

GlobRules::GlobRules(std::vector<ProtectionRule> rules)
    : compiled_(std::make_shared<const Compiled>(std::move(rules))) {}

const std::vector<ProtectionRule>& GlobRules::rules() const { return compiled_->rules; }

GlobRules::Screen::Screen(const Compiled& compiled, const std::string& text)
    : compiled_(compiled),
      text_(text),
      present_(compiled.rules.empty() ? 0 : compiled.literals.occurringFoldingASCII(text)) {}

GlobRules::Screen::Screen(const Compiled& compiled, const std::string& text, std::uint64_t present, std::size_t known,
                          bool knownASCII)
    : compiled_(compiled),
      text_(text),
      present_(present),
      known_(known),
      letters_(knownASCII ? Letters::unread : Letters::beyondASCII) {}

bool GlobRules::Screen::mayMatch(std::size_t index) const {
    const std::uint64_t bit = compiled_.literalBits[index];
    if (bit == 0 || (present_ & bit) != 0) return true;
    if (letters_ == Letters::unread) {
        letters_ = isASCII(std::string_view(text_).substr(known_)) ? Letters::ascii : Letters::beyondASCII;
    }
    return letters_ == Letters::beyondASCII;
}

GlobRules::Screen GlobRules::screen(const std::string& text) const { return Screen(*compiled_, text); }

bool GlobRules::matches(std::size_t index, const std::string& text) const {
    return compiled_->patterns[index].matches(text);
}

GlobRules::FolderPart GlobRules::folderPart(std::string_view part) const {
    const Compiled& compiled = *compiled_;
    if (compiled.rules.empty()) return {};
    thread_local FolderLiterals folders;
    const FolderLiterals::Level& level = folders.of(compiled.literals, compiled.serial, part);
    return {level.present, level.ascii};
}

GlobRules::FolderPart GlobRules::folderPart(std::string_view part, std::size_t known,
                                            const FolderPart& knownPart) const {
    const Compiled& compiled = *compiled_;
    if (compiled.rules.empty()) return {};
    return {compiled.literals.occurringFoldingASCII(part, known, knownPart.present),
            knownPart.ascii && isASCII(part.substr(known))};
}

const ProtectionRule* GlobRules::firstMatch(const std::string& text, const FolderPart& part) const {
    const Compiled& compiled = *compiled_;
    if (compiled.rules.empty()) return nullptr;
    const std::size_t split = text.rfind('/') + 1;  // 0 without a "/"
    const Screen screened(compiled, text, compiled.literals.occurringFoldingASCII(text, split, part.present), split,
                          part.ascii);
    for (std::size_t index = 0; index < compiled.rules.size(); ++index) {
        if (screened.mayMatch(index) && compiled.patterns[index].matches(text)) return &compiled.rules[index];
    }
    return nullptr;
}

const ProtectionRule* GlobRules::firstMatch(const std::string& text) const {
    if (compiled_->rules.empty()) return nullptr;
    const std::size_t split = text.rfind('/') + 1;
    return firstMatch(text, folderPart(std::string_view(text).substr(0, split)));
}

std::uint64_t GlobRules::serial() const { return compiled_->serial; }

}  // namespace qm
