/*
 * Turns an audit report into the plain text that people read. plainText collects the output as a
 * vector of lines in printing order; the helpers either return one piece of text or append a whole
 * section to that vector, and the lines are joined only at the end. The report's free texts pass
 * through escaped, directly or by way of english, before they enter a line, which is what keeps
 * one entry on one line.
 */
#include <cstdio>
#include <string_view>
#include <type_traits>

#include "core/execution/AuditReport.h"
#include "core/model/CleanupRuleKind.h"
#include "core/model/PluginFormat.h"

namespace qm {

namespace {

// A free text as one line: every control character (line breaks included) and the backslash
// are written as escapes, so a name or reason can never begin a line of its own or imitate one.
std::string escaped(std::string_view text) {
    std::string line;
    line.reserve(text.size());
    for (const char c : text) {
        // Tested as unsigned: where char is signed, the bytes of a non-ASCII letter are negative,
        // would count as below 0x20 and be written as escapes.
        const auto byte = static_cast<unsigned char>(c);
        // Doubled so that the output stays unambiguous: a line feed becomes \n, while a name that
        // really holds a backslash and an n becomes \\n.
        if (c == '\\') {
            line += "\\\\";
        } else if (c == '\n') {
            line += "\\n";
        } else if (c == '\r') {
            line += "\\r";
        } else if (c == '\t') {
            line += "\\t";
        } else if (byte < 0x20 || byte == 0x7f) {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02X", byte);
            line += code;
        } else {
            line += c;
        }
    }
    // The Unicode line and paragraph separators and NEL end lines in some viewers.
    for (const auto& [separator, escape] : {std::pair<std::string_view, std::string_view>{"\u2028", "\\u2028"},
                                            {"\u2029", "\\u2029"},
                                            {"\xC2\x85", "\\u0085"}}) {
        // Runs on the finished line, as these are multi-byte sequences that the loop above passes
        // through byte by byte. The search goes on behind each inserted escape, which is plain
        // ASCII and so cannot form a new separator.
        for (auto at = line.find(separator); at != std::string::npos; at = line.find(separator, at + escape.size())) {
            line.replace(at, separator.size(), escape);
        }
    }
    return line;
}

std::string english(const LocalizedMessage& message) { return escaped(message.english); }
std::string date(Timestamp time) { return json::detail::isoText(time); }
std::string plural(std::int64_t count, std::string_view word) {
    // Just adds an s, so it suits only words with a regular plural: 0 rules, 1 rule, 2 rules.
    return std::to_string(count) + " " + std::string(word) + (count == 1 ? "" : "s");
}
// A missing count is told apart from a known zero, which is printed as a size.
std::string sizeOrUnknown(const std::optional<ByteCount>& bytes) {
    return bytes ? bytes->decimalText() : std::string("size unknown");
}

std::string outcomeText(const ItemOutcome& outcome) {
    // Each case returns from its own branch. A new outcome needs one too: without it the lambda
    // would run off its end without returning a string.
    return std::visit(
        []<class C>(const C& value) -> std::string {
            if constexpr (std::is_same_v<C, ItemOutcome::Removed>)
                return "removed (" + sizeOrUnknown(value.bytes) + ")";
            if constexpr (std::is_same_v<C, ItemOutcome::MovedToTrash>)
                return "moved to Trash → " + escaped(value.location);
            if constexpr (std::is_same_v<C, ItemOutcome::PartiallyRemoved>) {
                return "PARTLY removed (" + sizeOrUnknown(value.bytes) + "); " + std::to_string(value.kept) +
                       " kept: " + english(value.reason);
            }
            if constexpr (std::is_same_v<C, ItemOutcome::Skipped>) return "skipped: " + english(value.reason);
            if constexpr (std::is_same_v<C, ItemOutcome::Failed>) return "FAILED: " + english(value.reason);
            if constexpr (std::is_same_v<C, ItemOutcome::Cancelled>) return "cancelled";
        },
        outcome.value);
}

std::string itemLine(const PlanItem& item) {
    std::string line = "- " + english(item.method.title()) + " | " + english(item.name) + " | " +
                       escaped(item.location) + " | est. " +
                       (item.estimatedBytes ? item.estimatedBytes->decimalText() : std::string("—"));
    // The rule and the plug-in evidence are tested independently: a line may carry either, both or
    // neither.
    if (item.cleanupRule) {
        line += " | rule " + std::string(ruleID(item.cleanupRule->rule)) + ", checked " +
                date(item.cleanupRule->assessedAt);
    }
    if (item.pluginBundle) {
        const auto& evidence = *item.pluginBundle;
        line += " | " + std::string(shortName(evidence.format)) + " plug-in (" +
                (evidence.scope == PluginRootScope::user ? "your plug-in folder" : "the Mac's plug-in folder") +
                "), checked " + date(evidence.assessedAt);
    }
    return line;
}

void rejectionSection(std::vector<std::string>& lines, std::string_view heading,
                      const std::vector<PlanRejection>& entries) {
    if (entries.empty()) return;
    lines.emplace_back(heading);
    for (const auto& entry : entries) lines.push_back("- " + english(entry.name) + ": " + english(entry.reason));
}

void freeSpaceLines(std::vector<std::string>& lines, const ExecutionReport& execution) {
    // The two readings are dereferenced below without a check of their own, which relies on a
    // change being present only when both readings are.
    const auto change = execution.measuredFreeSpaceChange();
    if (!change) {
        lines.emplace_back("Measured free space: unavailable");
        return;
    }
    // Negated as unsigned, since the most negative int64 has no positive counterpart: a change of
    // -5 converts to 2^64 - 5, and 0 minus that wraps round to 5. The sign is printed separately,
    // and a change of zero shows as +.
    const auto magnitude = *change < 0 ? ByteCount{0 - static_cast<std::uint64_t>(*change)}
                                       : ByteCount{static_cast<std::uint64_t>(*change)};
    lines.push_back("Measured free space: before " + execution.freeSpaceBefore->available.decimalText() + ", after " +
                    execution.freeSpaceAfter->available.decimalText() + ", change " + (*change < 0 ? "-" : "+") +
                    magnitude.decimalText());
    lines.emplace_back(
        "The measured change is a live volume measurement; background writes, APFS sharing and other volumes in the "
        "container affect it. It is reported separately from estimates on purpose.");
    // Items removed only in part count too, so the sentence appears only when both counts are
    // zero.
    if (execution.succeeded() == 0 && execution.partiallyRemoved() == 0) {
        lines.emplace_back("Nothing was removed, so this change comes from other activity on the volume.");
    }
}

// Starts with its own blank line, so a report without a scan summary gets no gap.
void coverageLines(std::vector<std::string>& lines, const ScanSummary& summary) {
    lines.emplace_back();
    lines.push_back("SCAN COVERAGE (" + date(summary.startedAt) + " – " + date(summary.finishedAt) + ")");
    for (const auto& entry : summary.coverage) {
        lines.push_back("- " + escaped(entry.path) + ": " + english(entry.status.summary()));
    }
    for (const auto& failure : summary.failures) {
        lines.push_back("- provider " + escaped(failure.providerID.rawValue) + " failed: " + escaped(failure.message));
    }
}

}  // namespace

std::string AuditReport::plainText() const {
    std::vector<std::string> lines;
    lines.emplace_back("TIDE WELL — CLEANUP REPORT");
    lines.push_back(date(createdAt));
    lines.push_back("App version " + escaped(appVersion) + " · Protection profile '" + escaped(protectionProfileName) +
                    "' (" + plural(protectionRuleCount, "rule") + ") · " +
                    plural(static_cast<std::int64_t>(exclusions.size()), "Always-keep exclusion"));
    // An empty entry becomes a blank line between sections.
    lines.emplace_back();
    lines.emplace_back("OUTCOME");
    // The first number counts the plan's items; the dropped and rejected ones are listed further
    // down and not added in.
    lines.push_back("Items attempted: " + std::to_string(plan.items.size()) + " · succeeded " +
                    std::to_string(execution.succeeded()) + " · partly " +
                    std::to_string(execution.partiallyRemoved()) + " · failed " + std::to_string(execution.failed()) +
                    " · skipped " + std::to_string(execution.skipped()) +
                    (execution.wasCancelled ? " · cancelled by user" : ""));
    lines.push_back("Estimated bytes permanently removed: " + execution.estimatedRemovedBytes.decimalText() + " (" +
                    execution.estimatedRemovedBytes.binaryText() + ")");
    lines.push_back("Estimated bytes moved to Trash (not yet freed): " + execution.estimatedTrashedBytes.decimalText());
    freeSpaceLines(lines, execution);
    lines.emplace_back();
    lines.push_back("PLAN (immutable, digest " + escaped(plan.digest.substr(0, 16)) + "…)");
    for (const auto& item : plan.items) lines.push_back(itemLine(item));
    rejectionSection(lines, "Dropped (contained in another selected item):", plan.droppedAsContained);
    rejectionSection(lines, "Rejected before execution:", plan.rejected);
    lines.emplace_back();
    lines.emplace_back("RESULTS");
    // Results carry their own name and location, so they are printed in their own order without a
    // look-up in the plan.
    for (const auto& result : execution.results) {
        lines.push_back(date(result.finishedAt) + " | " + english(result.name) + " | " + escaped(result.location) +
                        " | " + outcomeText(result.outcome));
    }
    if (scanSummary) coverageLines(lines, *scanSummary);
    if (!notes.empty()) {
        lines.emplace_back();
        lines.emplace_back("NOTES");
        for (const auto& note : notes) lines.push_back("- " + escaped(note));
    }
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
}

}  // namespace qm
