#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include <QCollator>
#include <QCollatorSortKey>

#include "app/model/LanguageChoice.h"
#include "core/model/Candidate.h"
#include "core/model/CandidateID.h"

namespace qm {

class Localizer;

// The collation keys of candidates' rendered names, the way file browsers order names: in the
// interface language, ignoring case, digit runs by their value. Each key is made once and kept
// while the candidate's name and the language stay, so sorting a large review again compares
// bytes only. Used on one thread (the model's); many missing keys are made on helper threads.
class NameSortKeys {
public:
    explicit NameSortKeys(const Localizer& localizer);

    // The keys of the candidates' names as the interface language renders them now, in the
    // list's order. They hold until forgetAbsent or a change of language.
    std::vector<const QCollatorSortKey*> keysOf(const std::vector<const Candidate*>& candidates);
    // Forgets the keys of candidates the results no longer hold once they outnumber those held,
    // so a long session's keys do not pile up.
    void forgetAbsent(const std::unordered_map<CandidateID, Candidate>& candidates);

private:
    struct Entry {
        std::size_t nameHash;
        QCollatorSortKey key;
    };

    void followLanguage();
    // The kept key when the name is unchanged; null when it has to be made.
    const QCollatorSortKey* kept(const Candidate& candidate, std::size_t nameHash) const;
    const QCollatorSortKey& store(const Candidate& candidate, std::size_t nameHash, QCollatorSortKey key);
    // Keys of the candidates' rendered names, in their order; split over helper threads when
    // there are many.
    std::vector<QCollatorSortKey> make(const std::vector<const Candidate*>& candidates) const;

    const Localizer& localizer_;
    std::optional<LanguageChoice> choice_;
    std::unique_ptr<QCollator> collator_;
    // By the hash of the candidate's id: a copy of every id would cost more than making the
    // keys. Two ids of one hash could only mis-order a name.
    std::unordered_map<std::size_t, Entry> keys_;
};

}  // namespace qm
