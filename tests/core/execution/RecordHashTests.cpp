/*
 * Checks the hashes of the catalog, model, execution, privileged and tool-output records. A table
 * holds one value per record type, wrapped in a type-erased check that copies the value and
 * compares the hash of both through std::hash and through hashValue. The second test goes the
 * other way: it alters a single outcome deep inside a report and expects the hash to move at the
 * three nested levels above it. Both tests start from the same sample report, so one builder
 * supplies the nested records they need.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "core/catalog/LocalizedMessage.h"
#include "core/execution/AuditReport.h"
#include "core/execution/DeletionPlan.h"
#include "core/execution/ExecutionReport.h"
#include "core/execution/ItemOutcome.h"
#include "core/execution/ItemResult.h"
#include "core/execution/PlanItem.h"
#include "core/execution/PlanRejection.h"
#include "core/execution/SampleReports.h"
#include "core/execution/SelectionModel.h"
#include "core/execution/TrashedItem.h"
#include "core/fs/SafePath.h"
#include "core/model/BinaryArchitectures.h"
#include "core/model/CandidateID.h"
#include "core/model/CandidateKind.h"
#include "core/model/CleanupBrake.h"
#include "core/model/DeletionMethod.h"
#include "core/model/EvidenceSource.h"
#include "core/model/ExecutionPrecondition.h"
#include "core/model/InspectionGap.h"
#include "core/model/LocationStatus.h"
#include "core/model/ProtectionMatcher.h"
#include "core/model/ProviderID.h"
#include "core/model/Recreatability.h"
#include "core/model/Restriction.h"
#include "core/model/RuleID.h"
#include "core/model/SizeMeasurement.h"
#include "core/model/UserIdentity.h"
#include "core/model/Uuid.h"
#include "core/privileged/PrivilegedRequest.h"
#include "core/privileged/PrivilegedResponse.h"
#include "core/privileged/RebuildConfirmation.h"
#include "core/privileged/RebuildResult.h"
#include "core/rules/CleanupUnit.h"
#include "core/rules/RuleCatalog.h"
#include "core/scan/ProviderDescriptor.h"
#include "core/tooloutput/SimctlRuntimeEntry.h"
#include "core/tooloutput/SimulatorDevice.h"

namespace qm {
namespace {

// One row goes in because the tests read results.at(0) and plan.items.at(0); a sample without an
// item would make at() throw before a hash is compared.
AuditReport hashedReport() {
    return SampleReports::report(
        {{"Caches", "/Users/a/Caches", "/Users/a/.Trash/Caches", FileIdentity{1, 2}, ByteCount{4096}}}, Timestamp{},
        "note");
}

// The std::function hides the record type, so checks for unrelated types can sit in one array and
// run in one loop. The string is just the label printed with a failure.
struct HashCase {
    std::string type;
    std::function<void()> check;  // hashes a value and its copy
};

// A std::hash that hands the record back to hashValue recurses until the stack runs out.
template <class T>
HashCase caseOf(std::string type, T value) {
    // The closure owns its value, so a case stays valid after the arguments of caseOf are gone. A
    // std::function needs a copyable closure, which means T must be copy-constructible even if no
    // test copied it.
    return {std::move(type), [value = std::move(value)] {
                // The copy is a second object at another address, so a hash that took in a pointer
                // or another per-object detail would differ between the two.
                const T copy = value;
                EXPECT_EQ(std::hash<T>{}(value), std::hash<T>{}(copy));
                // Both entry points must give the same number, or containers using std::hash and
                // code calling hashValue would disagree about one record. The unqualified call
                // depends on T, so a type with no matching hashValue stops the build here.
                EXPECT_EQ(hashValue(value), std::hash<T>{}(value));
            }};
}

TEST(RecordHash, EveryRecordWithItsOwnHashHashesAndCopiesHashAlike) {
    const auto report = hashedReport();
    // Default-constructed values are enough for many rows, since the check asks that hashing ends
    // and repeats, not that different values hash apart. A new record type gets a row here with
    // its own label.
    const HashCase cases[] = {
        caseOf("AuditReport", report),
        caseOf("ExecutionReport", report.execution),
        caseOf("ItemResult", report.execution.results.at(0)),
        caseOf("TrashedItem", TrashedItem{report.id, report.createdAt, CandidateID{"c"}, "Caches", "/Users/a/Caches",
                                          "/Users/a/.Trash/Caches", FileIdentity{1, 2}, ByteCount{4096}, Timestamp{}}),
        caseOf("DeletionPlan", report.plan),
        caseOf("PlanItem", report.plan.items.at(0)),
        caseOf("PlanRejection",
               PlanRejection{CandidateID{"c"}, LocalizedMessage::verbatim("n"), LocalizedMessage::verbatim("r")}),
        caseOf("ItemOutcome", report.execution.results.at(0).outcome),
        caseOf("SelectionModel", SelectionModel{}),
        caseOf("LocalizedMessage", LocalizedMessage::verbatim("Caches")),
        caseOf("DeletionMethod", DeletionMethod{DeletionMethod::PermanentDelete{}}),
        caseOf("ProviderID", ProviderID{"p"}),
        caseOf("CandidateID", CandidateID{"c"}),
        caseOf("RuleID", RuleID{"r"}),
        caseOf("Uuid", Uuid{}),
        caseOf("Recreatability", Recreatability{}),
        caseOf("CleanupBrake", CleanupBrake{}),
        caseOf("UserIdentity", UserIdentity{501, 20, "me", "/Users/me", false}),
        caseOf("InspectionGap", InspectionGap{}),
        caseOf("ProtectionMatcher", ProtectionMatcher{}),
        caseOf("LocationStatus", LocationStatus{}),
        caseOf("ExecutionPrecondition", ExecutionPrecondition{}),
        caseOf("SizeMeasurement::File", SizeMeasurement::File{}),
        caseOf("SizeMeasurement::LinkedFiles", SizeMeasurement::LinkedFiles{}),
        caseOf("BinaryArchitectures", BinaryArchitectures{}),
        caseOf("CandidateKind", CandidateKind{}),
        caseOf("EvidenceSource", EvidenceSource{}),
        caseOf("Restriction", Restriction{}),
        caseOf("SimctlRuntimeEntry", SimctlRuntimeEntry{}),
        caseOf("SimulatorDevice", SimulatorDevice{}),
        caseOf("SafePath", SafePath{}),
        caseOf("CleanupUnit", CleanupUnit{}),
        caseOf("RuleCatalog::Entry", RuleCatalog::Entry{}),
        caseOf("ProviderDescriptor", ProviderDescriptor{}),
        caseOf("PrivilegedRequest", PrivilegedRequest{}),
        caseOf("PrivilegedResponse", PrivilegedResponse{}),
        caseOf("RebuildConfirmation", RebuildConfirmation{}),
        caseOf("RebuildResult", RebuildResult{}),
    };
    for (const auto& c : cases) {
        // The expectations sit in one template, so their line number is the same for each type;
        // the trace adds which type failed. It is printed with a failed expectation, not when a
        // stack overflow ends the process.
        SCOPED_TRACE(c.type);
        c.check();
    }
}

// The reports hash what their equality compares, down to one item's outcome.
TEST(RecordHash, ReportsDifferingInOneResultHashApart) {
    const auto report = hashedReport();
    // A copy keeps ids, times and plan identical, so the outcome set next is the sole difference.
    // Building a second report could bring in other differences and let the test pass for the
    // wrong reason.
    auto changed = report;
    // Cancelled has to differ from the outcome the sample gives its item; with the same outcome
    // the two reports would be equal and the expectations below would fail.
    changed.execution.results.at(0).outcome = ItemOutcome{ItemOutcome::Cancelled{}};
    // The checks climb from the item result to the execution report to the audit report, so the
    // first one to fail shows the level that drops the outcome. Unequal values may in principle
    // share a hash, so these rely on a collision being very unlikely.
    EXPECT_NE(std::hash<ItemResult>{}(report.execution.results.at(0)),
              std::hash<ItemResult>{}(changed.execution.results.at(0)));
    EXPECT_NE(std::hash<ExecutionReport>{}(report.execution), std::hash<ExecutionReport>{}(changed.execution));
    EXPECT_NE(std::hash<AuditReport>{}(report), std::hash<AuditReport>{}(changed));
}

}  // namespace
}  // namespace qm
