/*
 * Feeds hand-built results of failed tool runs to toolFailureReason and compares the complete
 * message it returns, so no tool has to be started.
 */
#include <gtest/gtest.h>

#include "core/catalog/L.h"
#include "core/execution/ToolFailureReason.h"

namespace qm {
namespace {

ToolResult resultOf(std::int32_t exitCode, const std::string& stderrText, bool timedOut = false) {
    ToolResult result;
    result.exitCode = exitCode;
    result.stderr_.assign(stderrText.begin(), stderrText.end());
    result.timedOut = timedOut;
    return result;
}

TEST(ToolFailureReason, TheToolsOwnWordsElseWhyItEnded) {
    const struct Case {
        ToolResult result;
        LocalizedMessage reason;
    } cases[] = {
        {resultOf(1, "Error: busy\n"), LocalizedMessage::verbatim("Error: busy")},
        {resultOf(15, "", true), L::exec::reasonToolTimedOut("docker")},
        {resultOf(2, " \n\t"), L::exec::reasonToolFailedSilently("docker", std::int64_t{2})},
    };
    // Error text comes first, trimmed: "Error: busy\n" gives "Error: busy". The text " \n\t" trims
    // to nothing, so the message falls back to the exit code, here 2.
    for (const Case& test : cases) {
        const LocalizedMessage reason = toolFailureReason("docker", test.result);
        EXPECT_EQ(reason, test.reason) << test.reason.english;
        EXPECT_FALSE(reason.english.empty());
    }
}

}  // namespace
}  // namespace qm
