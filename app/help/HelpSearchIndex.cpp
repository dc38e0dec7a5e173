/*
 * Builds a searchable copy of the manual and answers queries from it. Construction resolves each
 * topic's title and article blocks to display text and folds them, with the keywords, into one
 * entry per topic; a search folds the query the same way and looks for its words in those entries.
 * The texts are fixed at construction, so a change of language needs a new index.
 */
#include "app/help/HelpSearchIndex.h"

#include <algorithm>

#include "app/help/HelpAddresses.h"
#include "app/help/HelpTextFolding.h"

namespace qm {

namespace {

// The blank keeps neighbouring pieces apart: "ab" and "cd" become "ab cd", which a search for "bc"
// does not match.
std::string joinedWithBlanks(const std::vector<std::string>& pieces) {
    std::string joined;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) joined += ' ';
        joined += pieces[i];
    }
    return joined;
}

std::string itemsText(const std::vector<HelpText>& items, const HelpSearchIndex::TextResolver& resolve) {
    std::vector<std::string> pieces;
    for (const auto& item : items) pieces.push_back(resolve(item));
    return joinedWithBlanks(pieces);
}

std::string blockText(const HelpBlock& block, const HelpCatalog& catalog,
                      const HelpSearchIndex::TextResolver& resolve) {
    return std::visit(
        [&](const auto& value) -> std::string {
            using Block = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Block, HelpBlock::Heading> || std::is_same_v<Block, HelpBlock::Paragraph> ||
                          std::is_same_v<Block, HelpBlock::Callout>) {
                return resolve(value.text);
            } else if constexpr (std::is_same_v<Block, HelpBlock::Bullets> || std::is_same_v<Block, HelpBlock::Steps>) {
                return itemsText(value.items, resolve);
            } else if constexpr (std::is_same_v<Block, HelpBlock::Link>) {
                if (value.text) return resolve(*value.text);
                // A link without its own text is found by the title of the topic it points to; an
                // unknown topic adds nothing.
                const auto* topic = catalog.topic(value.topic);
                return topic != nullptr ? resolve(topic->title) : std::string();
            } else if constexpr (std::is_same_v<Block, HelpBlock::Contact>) {
                return joinedWithBlanks({std::string(helpSupportAddress), std::string(helpCopyAddressTitle),
                                         std::string(helpEmailSupportTitle)});
            } else {
                // This last branch takes whatever the tests above leave, now only Privacy. A block
                // type added to the variant would land here and be indexed under this label unless
                // it gets its own branch.
                return resolve(HelpText{HelpText::Label{"privacy.policy.button"}});
            }
        },
        block.value);
}

// Words match as substrings in any order, so "art" is found in "start". An empty word list matches
// every text.
bool allOccurIn(const std::vector<std::string>& words, const std::string& text) {
    return std::all_of(words.begin(), words.end(),
                       [&](const std::string& word) { return text.find(word) != std::string::npos; });
}

}  // namespace

HelpSearchIndex::HelpSearchIndex(const HelpCatalog& catalog, std::string language, const TextResolver& resolve)
    : language_(std::move(language)) {
    entries_.reserve(catalog.topics.size());
    for (const auto& topic : catalog.topics) {
        std::vector<std::string> pieces;
        // A topic without an article still gets an entry, with an empty body, and can be found by
        // title or keywords.
        if (const auto article = catalog.articles.find(topic.id); article != catalog.articles.end()) {
            for (const auto& block : article->second.blocks) pieces.push_back(blockText(block, catalog, resolve));
        }
        entries_.push_back(Entry{topic.id, foldedHelpText(resolve(topic.title)),
                                 foldedHelpText(joinedWithBlanks(topic.keywords)),
                                 foldedHelpText(joinedWithBlanks(pieces))});
    }
}

std::vector<std::string> HelpSearchIndex::search(std::string_view query) const {
    const auto words = helpSearchWords(foldedHelpText(query));
    // Without this return, a query with no words would match every title and list the whole
    // manual.
    if (words.empty()) return {};
    // Best matches first: title alone, then title with keywords, then the body as well. With title
    // "clear history" and keyword "wipe", the query "clear wipe" fails on the title but lands in
    // the second tier.
    std::vector<std::string> tiers[3];
    for (const auto& entry : entries_) {
        if (allOccurIn(words, entry.title)) {
            tiers[0].push_back(entry.topic);
            // Stops a title match from being listed again in a lower tier.
            continue;
        }
        const std::string withKeywords = entry.title + " " + entry.keywords;
        if (allOccurIn(words, withKeywords)) {
            tiers[1].push_back(entry.topic);
        } else if (allOccurIn(words, withKeywords + " " + entry.body)) {
            tiers[2].push_back(entry.topic);
        }
    }
    std::vector<std::string> results;
    // Within a tier, topics keep their catalog order.
    for (auto& tier : tiers) results.insert(results.end(), tier.begin(), tier.end());
    return results;
}

}  // namespace qm
