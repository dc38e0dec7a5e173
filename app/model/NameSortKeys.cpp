#include "app/model/NameSortKeys.h"

#include "app/model/Localizer.h"

namespace qm {

NameSortKeys::NameSortKeys(const Localizer& localizer) : localizer_(localizer) {}

void NameSortKeys::followLanguage() {
    // The choice alone decides the language and its locale: the rest is fixed at start.
    const LanguageChoice choice = localizer_.choice();
    if (collator_ && choice == choice_) return;
    choice_ = choice;
    collator_ = std::make_unique<QCollator>(localizer_.locale());
    collator_->setNumericMode(true);
    collator_->setCaseSensitivity(Qt::CaseInsensitive);
    keys_.clear();
}

std::vector<const QCollatorSortKey*> NameSortKeys::keysOf(const std::vector<const Candidate*>& candidates) {
    followLanguage();
    std::vector<const QCollatorSortKey*> keys;
    keys.reserve(candidates.size());
    for (const Candidate* candidate : candidates) keys.push_back(&key(*candidate));
    return keys;
}

const QCollatorSortKey& NameSortKeys::key(const Candidate& candidate) {
    // The message is hashed rather than rendered: a rescan that reports the same name again
    // keeps its key without rendering it.
    const std::size_t nameHash = std::hash<LocalizedMessage>{}(candidate.name);
    const auto found = keys_.find(candidate.id);
    if (found != keys_.end() && found->second.nameHash == nameHash) return found->second.key;
    QCollatorSortKey made = collator_->sortKey(localizer_.qtext(candidate.name));
    if (found != keys_.end()) {
        found->second = Entry{nameHash, std::move(made)};
        return found->second.key;
    }
    return keys_.emplace(candidate.id, Entry{nameHash, std::move(made)}).first->second.key;
}

void NameSortKeys::forgetAbsent(const std::unordered_map<CandidateID, Candidate>& candidates) {
    if (keys_.size() <= 2 * candidates.size()) return;
    std::erase_if(keys_, [&candidates](const auto& entry) { return !candidates.contains(entry.first); });
}

}  // namespace qm
