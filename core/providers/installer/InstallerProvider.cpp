/*
 * Runs the three installer passes in a fixed order and holds the helpers for their rows.
 * keptRecord() prepares a description for something that is only shown, and offer() turns a
 * description into a candidate and emits it.
 */
#include "core/providers/installer/InstallerProvider.h"

#include <utility>

#include "core/base/NameText.h"
#include "core/catalog/L.h"
#include "core/scan/ProviderRegistry.h"

namespace qm {

const std::set<std::string, std::less<>>& InstallerProvider::installerExtensions() {
    // Lower case and without the dot, so an extension must be brought to that form before the
    // lookup.
    static const std::set<std::string, std::less<>> extensions{"dmg", "pkg", "mpkg", "zip", "xip", "iso", "tar",
                                                               "tgz", "gz",  "bz2",  "xz",  "7z",  "rar"};
    return extensions;
}

ProviderDescriptor InstallerProvider::descriptor() const { return ProviderRegistry::descriptor(providerID).value(); }

void InstallerProvider::scan(const ScanContext& context, const Emit& emit) const {
    // The passes run one after another on the caller's thread, so an exception from one keeps the
    // later ones from starting.
    scanDownloads(context, emit);
    scanSparkleDownloads(context, emit);
    scanUpdaterCaches(context, emit);
}

CandidateFactory::PathDescription InstallerProvider::keptRecord(const std::string& path, ItemClass itemClass,
                                                                LocalizedMessage summary, Evidence evidence) {
    CandidateFactory::PathDescription description;
    description.provider = providerID;
    description.group = "Downloads";
    description.path = path;
    description.name = LocalizedMessage::verbatim(std::string(lastPathComponent(path)));
    description.itemClass = itemClass;
    description.summary = std::move(summary);
    description.consequence = L::core::installer::keptConsequence();
    // A kept item's origin is not established, so no way of getting it back is promised.
    description.recreatability = {Recreatability::Unknown{}};
    description.evidence = {std::move(evidence)};
    return description;
}

void InstallerProvider::offer(const CandidateFactory::PathDescription& description, const ScanContext& context,
                              const Emit& emit) {
    // The factory may return no candidate; nothing is emitted then, and the caller isn't told.
    if (auto candidate = CandidateFactory::makePathCandidate(description, context)) {
        emit({ScanEvent::Candidate{std::move(*candidate)}});
    }
}

}  // namespace qm
