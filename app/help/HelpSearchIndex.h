#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/help/HelpCatalog.h"

namespace qm {

// The search over a loaded manual: per topic its folded title, keywords and article text.
// A query's words must all occur (as plain runs of characters) in the title (best), in title and
// keywords, or anywhere in the topic; results list the first tier, then the second, then the
// third, each in catalog order.
class HelpSearchIndex {
public:
    struct Entry {
        std::string topic;  // as in the catalog, not folded
        std::string title;
        std::string keywords;
        std::string body;
        bool operator==(const Entry&) const = default;
    };
    using TextResolver = std::function<std::string(const HelpText&)>;

    // `resolve` renders a help text, labels in the app's language, as the controller shows it.
    HelpSearchIndex(const HelpCatalog& catalog, std::string language, const TextResolver& resolve);

    std::vector<std::string> search(std::string_view query) const;

    const std::string& language() const { return language_; }
    const std::vector<Entry>& entries() const { return entries_; }
    bool operator==(const HelpSearchIndex&) const = default;

private:
    std::string language_;
    std::vector<Entry> entries_;
};

}  // namespace qm
