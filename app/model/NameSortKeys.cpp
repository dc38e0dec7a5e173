#include "app/model/NameSortKeys.h"

#include <algorithm>
#include <thread>
#include <unordered_set>

#include "app/model/Localizer.h"

namespace qm {

namespace {

QCollator fileNameCollator(const QLocale& locale) {
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

// Below this many names a helper thread costs more than it saves.
constexpr std::size_t namesPerHelper = 4096;
constexpr unsigned mostHelpers = 4;

// The message is hashed rather than rendered: a rescan that reports the same name again keeps
// its key without rendering it.
std::size_t nameHashOf(const Candidate& candidate) { return std::hash<LocalizedMessage>{}(candidate.name); }

}  // namespace

NameSortKeys::NameSortKeys(const Localizer& localizer) : localizer_(localizer) {}

void NameSortKeys::followLanguage() {
    // The choice alone decides the language and its locale: the rest is fixed at start.
    const LanguageChoice choice = localizer_.choice();
    if (collator_ && choice == choice_) return;
    choice_ = choice;
    collator_ = std::make_unique<QCollator>(fileNameCollator(localizer_.locale()));
    keys_.clear();
}

std::vector<const QCollatorSortKey*> NameSortKeys::keysOf(const std::vector<const Candidate*>& candidates) {
    followLanguage();
    std::vector<const QCollatorSortKey*> keys(candidates.size());
    std::vector<std::size_t> missing;
    std::vector<std::size_t> missingHashes;
    std::vector<const Candidate*> missingCandidates;
    for (std::size_t position = 0; position < candidates.size(); ++position) {
        const std::size_t nameHash = nameHashOf(*candidates[position]);
        keys[position] = kept(*candidates[position], nameHash);
        if (keys[position]) continue;
        missing.push_back(position);
        missingHashes.push_back(nameHash);
        missingCandidates.push_back(candidates[position]);
    }
    std::vector<QCollatorSortKey> made = make(missingCandidates);
    keys_.reserve(keys_.size() + missing.size());
    for (std::size_t n = 0; n < missing.size(); ++n) {
        keys[missing[n]] = &store(*missingCandidates[n], missingHashes[n], std::move(made[n]));
    }
    return keys;
}

const QCollatorSortKey* NameSortKeys::kept(const Candidate& candidate, std::size_t nameHash) const {
    const auto found = keys_.find(std::hash<CandidateID>{}(candidate.id));
    return found != keys_.end() && found->second.nameHash == nameHash ? &found->second.key : nullptr;
}

const QCollatorSortKey& NameSortKeys::store(const Candidate& candidate, std::size_t nameHash, QCollatorSortKey key) {
    return keys_.insert_or_assign(std::hash<CandidateID>{}(candidate.id), Entry{nameHash, std::move(key)})
        .first->second.key;
}

std::vector<QCollatorSortKey> NameSortKeys::make(const std::vector<const Candidate*>& candidates) const {
    const auto helpers = static_cast<unsigned>(
        std::clamp<std::size_t>(candidates.size() / namesPerHelper, 1,
                                std::min(mostHelpers, std::max(1u, std::thread::hardware_concurrency()))));
    std::vector<std::optional<QCollatorSortKey>> made(candidates.size());
    const std::size_t share = (candidates.size() + helpers - 1) / helpers;
    // The model's thread waits for the helpers, so the candidates and the localizer stay as
    // they are while the helpers read them.
    const auto makeShare = [this, &candidates, &made, share](const QCollator& collator, std::size_t first) {
        const std::size_t end = std::min(candidates.size(), first + share);
        for (std::size_t n = first; n < end; ++n) made[n] = collator.sortKey(localizer_.qtext(candidates[n]->name));
    };
    {
        // Each helper has a collator of its own: one collator is not shared between threads.
        std::vector<std::jthread> threads;
        for (unsigned helper = 1; helper < helpers; ++helper) {
            threads.emplace_back([&makeShare, locale = collator_->locale(), first = helper * share] {
                makeShare(fileNameCollator(locale), first);
            });
        }
        makeShare(*collator_, 0);
    }
    std::vector<QCollatorSortKey> keys;
    keys.reserve(made.size());
    for (auto& key : made) keys.push_back(std::move(*key));
    return keys;
}

void NameSortKeys::forgetAbsent(const std::unordered_map<CandidateID, Candidate>& candidates) {
    if (keys_.size() <= 2 * candidates.size()) return;
    std::unordered_set<std::size_t> held;
    held.reserve(candidates.size());
    for (const auto& entry : candidates) held.insert(std::hash<CandidateID>{}(entry.first));
    std::erase_if(keys_, [&held](const auto& entry) { return !held.contains(entry.first); });
}

}  // namespace qm
