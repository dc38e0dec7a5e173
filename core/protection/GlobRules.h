#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/ProtectionRule.h"

namespace qm {

// The glob rules of a profile, tried in order against the paths of a walk. One pass over a path
// finds which of the patterns' literal parts it holds (ignoring ASCII case), and fnmatch runs
// only for the patterns whose literal part is there, so most paths are passed over cheaply.
// Copies share the compiled rules.
class GlobRules {
public:
    GlobRules();
    // Rules whose matcher is not a glob are left out.
    explicit GlobRules(std::vector<ProtectionRule> rules);

    const std::vector<ProtectionRule>& rules() const;

    struct Compiled;

    // Which rules may match one text, told by one pass over it: a rule is passed over only when
    // the text is ASCII and lacks the rule's literal part, so its pattern cannot match it either.
    // It refers to the rules and the text, which must outlive it.
    class Screen {
    public:
        Screen(const Compiled& compiled, const std::string& text);
        // The same for a text whose first `known` bytes hold the literals `present` (of those
        // after them too) and are ASCII or not as `knownASCII` says.
        Screen(const Compiled& compiled, const std::string& text, std::uint64_t present, std::size_t known,
               bool knownASCII);
        // Whether rule `index` (in rules()) must still be tried.
        bool mayMatch(std::size_t index) const;

    private:
        enum class Letters : std::uint8_t { unread, ascii, beyondASCII };  // the text's, read when first needed
        const Compiled& compiled_;
        const std::string& text_;
        std::uint64_t present_;
        std::size_t known_ = 0;  // the bytes known to be ASCII when the letters are unread
        mutable Letters letters_ = Letters::unread;
    };

    Screen screen(const std::string& text) const;
    // Whether rule `index`'s pattern matches the text.
    bool matches(std::size_t index, const std::string& text) const;

    // The first rule whose pattern matches the text, or none. A walk asks for path after path
    // of one folder: each thread keeps the literals found in the folders of the last path, so
    // only what follows them is read again.
    const ProtectionRule* firstMatch(const std::string& text) const;

    // What the folder part of texts (up to and with their last "/") tells the screen, found once
    // for all the texts that share it; each thread keeps it for the folders of the last part, so
    // only what follows them is read.
    struct FolderPart {
        std::uint64_t present = 0;  // the literals found in it
        bool ascii = true;
    };
    FolderPart folderPart(std::string_view part) const;
    // The same for a part whose first `known` bytes gave `knownPart`, reading only the rest.
    FolderPart folderPart(std::string_view part, std::size_t known, const FolderPart& knownPart) const;
    // firstMatch for a text whose part up to and with its last "/" gave `part`.
    const ProtectionRule* firstMatch(const std::string& text, const FolderPart& part) const;

    // Tells compiled rule sets apart; copies share it.
    std::uint64_t serial() const;

private:
    std::shared_ptr<const Compiled> compiled_;
};

}  // namespace qm
