#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/model/ProviderInfo.h"
#include "app/ui/review/InspectorBlock.h"
#include "core/catalog/LocalizedMessage.h"
#include "core/model/Candidate.h"
#include "core/model/CleanupRuleKind.h"

namespace qm {

class AppModel;
class Localizer;

// What the inspector shows, as values computed from the model: the pane only draws them. Every
// text is rendered with the model's localizer when the function is called; nothing is kept.
class InspectorContent {
public:
    // The blocks of a candidate's column, top to bottom; blocks whose condition fails are absent.
    static std::vector<InspectorBlock> candidateBlocks(const AppModel& model, const Candidate& candidate);
    // The blocks of a focused source row: its name, summary, a divider, its coverage and failure.
    static std::vector<InspectorBlock> sourceBlocks(const AppModel& model, const ProviderInfo& source);
    // The source of the focused row ("provider:" and its exact id); none for any other focus.
    static std::optional<ProviderInfo> focusedSource(const AppModel& model);

    // The fact rows with the class badge as the second row; "Files" only for one file or more.
    static InspectorBlock::Rows factRows(const AppModel& model, const Candidate& candidate);
    // "≥ " before a partial size, then the size in decimal units.
    static std::string sizeText(ByteCount bytes, SizeBasis basis);
    static std::vector<InspectorEvidence> evidenceList(const AppModel& model, const Candidate& candidate);
    // The brake's reason, "None", the stale notice and one row per restriction, each when it applies.
    static std::vector<InspectorLine> restrictionsContent(const AppModel& model, const Candidate& candidate);
    static InspectorLine restrictionRow(const Localizer& localizer, const Restriction& restriction);

    // "Permission needed" and "Deletion method".
    static std::vector<InspectorKeyValue> removalRows(const AppModel& model, const Candidate& candidate);
    static LocalizedMessage methodText(const AppModel& model, const Candidate& candidate);
    // Whether the method is offered for the candidate now: never under a brake of its source, only
    // the Trash for the hidden-folder review's sources and the Plugin Cleaner.
    static bool allowsMethod(const AppModel& model, DeletionMethod method, const Candidate& candidate);
    // The rule of the cleanup unit a path candidate names below the home folder; none otherwise.
    static std::optional<CleanupRuleKind> cleanupRuleKind(const AppModel& model, const Candidate& candidate);
    static std::vector<InspectorLine> cleanupRuleContent(const Localizer& localizer, CleanupRuleKind kind,
                                                         const Candidate& candidate);
    static std::vector<InspectorLine> uncertaintyRows(const Localizer& localizer, const Candidate& candidate);

    static InspectorBlock::Section inspectionSummary(const AppModel& model, const ContentInspection& inspection);
    static LocalizedMessage examinedText(const ContentInspection& inspection);
    static InspectorBlock::Duplicate duplicateComparison(const AppModel& model, const Candidate& candidate,
                                                         const DuplicateInfo& info);
    static LocalizedMessage confidenceTitle(Confidence confidence);

    // The footer's buttons: both need a location on disk; Always Keep also a candidate that is not
    // protected already.
    static bool canAlwaysKeep(const Candidate& candidate);
    static bool canReveal(const Candidate& candidate);
    // The Always Keep confirmation's title and message.
    static std::string keepTitle(const Localizer& localizer, const Candidate& candidate);
    static std::string keepMessage(const AppModel& model, const Candidate& candidate);
    // The note as typed, untrimmed; none when nothing was typed.
    static std::optional<std::string> keepNote(const std::string& typed);
};

}  // namespace qm
