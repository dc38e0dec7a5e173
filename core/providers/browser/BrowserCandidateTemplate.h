#pragma once

#include <string>
#include <vector>

#include "core/model/Evidence.h"
#include "core/model/ProcessOwner.h"
#include "core/model/RuleID.h"
#include "core/providers/browser/KnownApp.h"
#include "core/scan/CandidateFactory.h"
#include "core/scan/ScanContext.h"

namespace qm {

// The path descriptions of one known application's folders, one builder per kind of folder.
// Made once per application that left something in the user's Library: it holds the values
// every candidate of the application shares, the application's process owner and its evidence
// (the known-folder entry, then whether the application is installed). Building a description
// reads nothing on disk; each one gets its own copy of the evidence.
class BrowserCandidateTemplate {
public:
    static const ProviderID providerID;

    // Asks the context's app inventory for the application by name.
    BrowserCandidateTemplate(const KnownApp& app, const ScanContext& context);

    // A cache folder inside a profile of the support folder: A1 for a page or code cache, A2 for a
    // GPU, shader or Dawn cache and for any name without "Cache".
    CandidateFactory::PathDescription supportProfileCache(std::string path, const std::string& folderName,
                                                          const std::string& profile) const;
    // "Cache" or "Code Cache" inside a profile of a folder under the Caches folder (A1).
    CandidateFactory::PathDescription cachesProfileCache(std::string path, const std::string& folderName,
                                                         const std::string& profile) const;
    // A cache folder beside the profiles in the support folder: A3 for a "crx" download cache, else A2.
    CandidateFactory::PathDescription topLevelCache(std::string path, const std::string& folderName) const;
    // A downloaded on-device model: to review, never recommended, with its own A7 entry.
    CandidateFactory::PathDescription aiModel(std::string path) const;
    // A folder under the Caches folder taken whole, named after its table entry (A5).
    CandidateFactory::PathDescription wholeCacheFolder(std::string path, const std::string& entry) const;
    // A cache folder in an Electron application's support folder (A4).
    CandidateFactory::PathDescription electronCache(std::string path, const std::string& folderName) const;
    // An updater's download folder (A3).
    CandidateFactory::PathDescription updaterCache(std::string path) const;
    // A browser profile holding profile data: shown, measured shallowly, never offered (A6).
    CandidateFactory::PathDescription profileDataRow(std::string path, const std::string& profile) const;
    // An Electron tool's "User" folder: shown, measured shallowly, never offered (A6).
    CandidateFactory::PathDescription toolProfileRow(std::string path) const;

    const ProcessOwner& appOwner() const { return owner_; }
    const std::vector<Evidence>& appEvidence() const { return evidence_; }

private:
    CandidateFactory::PathDescription profileCache(std::string path, const std::string& folderName,
                                                   const std::string& profile, const RuleID& rule) const;
    CandidateFactory::PathDescription shared(std::string path, LocalizedMessage name) const;
    // Recreatable, review first, the app's evidence with the kind's rule, trashable or deletable,
    // owned by the application.
    CandidateFactory::PathDescription removable(std::string path, LocalizedMessage name, const RuleID& rule,
                                                Recreatability recreatability) const;
    // Protected, no priority, one evidence entry, no method and no owner, measured two levels deep.
    CandidateFactory::PathDescription informationRow(std::string path, LocalizedMessage name, LocalizedMessage summary,
                                                     LocalizedMessage consequence, LocalizedMessage recreatability,
                                                     LocalizedMessage evidenceTitle) const;

    std::string appName_;
    ProcessOwner owner_;
    std::vector<Evidence> evidence_;
};

}  // namespace qm
