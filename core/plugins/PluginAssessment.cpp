/*
 * Judges whether one plug-in bundle can be acted on, collecting facts that describe it and
 * blockers that speak against it. `assess` needs a directory and a readable structure before it
 * goes further; after that it gathers all remaining blockers instead of stopping at the first.
 * Evidence, with its fingerprint, is recorded only when no blocker was found. `summary` condenses
 * a finished assessment and works with or without a structure.
 */
#include "core/plugins/PluginAssessment.h"

#include "core/base/UnicodeText.h"
#include "core/catalog/L.h"
#include "core/plugins/PluginBundleReader.h"
#include "core/plugins/PluginEvidence.h"
#include "core/plugins/PluginMovability.h"

namespace qm::PluginRules {

namespace {

// A vendor shell (one bundle loading many plug-ins), known by its name alone.
bool isShell(const std::string& bundlePath) {
    // Without a slash, rfind gives npos and adding 1 wraps to 0, so the whole text is the name.
    // "/a/WaveShell1.vst3" becomes "waveshell1" and matches.
    std::string name = bundlePath.substr(bundlePath.rfind('/') + 1);
    if (const auto dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
    return lowercased(name).starts_with("waveshell");
}

PluginBundleEvidence record(const PluginTarget& target, const FileIdentity& identity,
                            const PluginBundleStructure& structure, Timestamp now) {
    PluginBundleEvidence evidence{PluginBundleEvidence::currentVersion,
                                  target.format,
                                  target.root.scope,
                                  target.root.path,
                                  target.path,
                                  identity,
                                  structure.info,
                                  structure.infoIdentity,
                                  structure.executableIdentity,
                                  structure.architectures,
                                  now,
                                  {}};
    // Computed last, because the fingerprint is made from the evidence and needs its other fields
    // in place.
    evidence.fingerprint = PluginEvidence::makeFingerprint(evidence);
    return evidence;
}

}  // namespace

PluginAssessment assess(const PluginTarget& target, const std::optional<FileIdentity>& identity, Timestamp now) {
    PluginAssessment assessment{target, {}, {}, std::nullopt, std::nullopt};
    // Returning here also makes it valid to dereference `identity` when the evidence is recorded
    // at the end.
    if (!identity || identity->fileType != FileType::directory) {
        assessment.blockers.push_back(L::plugins::bundleProblemNotAFolder());
        return assessment;
    }
    auto read = PluginBundleReader::readStructure(target.path);
    if (auto* problem = std::get_if<PluginBundleProblem>(&read)) {
        assessment.blockers.push_back(problem->message());
        return assessment;
    }
    // The structure is moved into the assessment and `structure` refers to it there, so
    // assessment.structure must not be reset or replaced while the code below uses the reference.
    const PluginBundleStructure& structure =
        assessment.structure.emplace(std::get<PluginBundleStructure>(std::move(read)));
    const PluginBundleInfo& info = structure.info;

    assessment.facts.push_back(L::plugins::rulesFactCompleteBundle(shortName(target.format), info.executable));
    if (info.identifier) {
        if (const auto version = info.versionText()) {
            assessment.facts.push_back(L::plugins::rulesFactIdentifierVersion(*info.identifier, *version));
        } else {
            assessment.facts.push_back(L::plugins::rulesFactIdentifier(*info.identifier));
        }
    }
    // A count of one, or none known, adds no fact.
    if (info.audioComponentCount && *info.audioComponentCount >= 2) {
        assessment.facts.push_back(L::plugins::rulesFactAudioUnits(std::to_string(*info.audioComponentCount)));
    }
    if (isShell(target.path)) assessment.blockers.push_back(L::plugins::rulesBlockerShell());
    if (const auto* unknown = std::get_if<BinaryArchitectures::Unknown>(&structure.architectures.value)) {
        assessment.blockers.push_back(L::plugins::rulesBlockerProgramNotRecognised(unknown->reason));
    } else {
        assessment.facts.push_back(L::plugins::rulesFactBuiltFor(structure.architectures.label()));
    }
    if (target.root.isUnusedFolder) assessment.facts.push_back(L::plugins::rulesFactUnusedFolder());
    if (auto blocker = movabilityBlocker(target.path)) assessment.blockers.push_back(std::move(*blocker));
    // Must stay after the last check that can add a blocker; otherwise a blocked bundle could
    // carry evidence.
    if (assessment.blockers.empty()) assessment.evidence = record(target, *identity, structure, now);
    return assessment;
}

PluginBundleSummary summary(const PluginAssessment& assessment) {
    const PluginTarget& target = assessment.target;
    // No structure means `assess` stopped at one of its two early returns, so the info is absent
    // and the architectures are unknown. A bundle blocked later still has its structure and is
    // summarised in full.
    if (!assessment.structure) {
        return {target.format, target.root.scope, target.root.path, std::nullopt,
                BinaryArchitectures{BinaryArchitectures::Unknown{L::plugins::rulesSummaryProgramUnreadable()}}};
    }
    return {target.format, target.root.scope, target.root.path, assessment.structure->info,
            assessment.structure->architectures};
}

}  // namespace qm::PluginRules
