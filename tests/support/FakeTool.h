#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace qm::testing {

// A stand-in for an external tool: a small /bin/sh script at a path the test chooses, which
// (in this order) records its arguments if asked, answers with the first reply whose leading
// arguments it was called with, or else sleeps if asked, writes the given standard output and
// standard error, and exits with the given code.
//
//   FakeTool tool(tree.path("bin/docker"));
//   tool.withStdout("{}\n").withExitCode(0).recordingCalls().install();
//   ... run the code under test with tool.path() injected ...
//   EXPECT_EQ(tool.calls(), (std::vector<std::vector<std::string>>{{"system", "df"}}));
//
// The texts live in files beside the script ("<path>.stdout", "<path>.stderr"), so any bytes
// pass unchanged; calls go to "<path>.calls". The sleep runs detached from the tool's output,
// so a caller that kills the tool on a time-out sees its pipes close at once.
class FakeTool {
public:
    explicit FakeTool(std::filesystem::path path);

    FakeTool& withStdout(std::string text);
    FakeTool& withStderr(std::string text);
    FakeTool& withExitCode(int code);
    FakeTool& withDelay(std::chrono::milliseconds delay);
    FakeTool& recordingCalls();
    // A call whose arguments begin with `leadingArguments` writes `stdoutText` (and `stderrText`
    // to standard error) and exits with `exitCode` instead (after recording it, without the
    // delay); the first such reply added wins. A tool that answers each of its commands
    // differently, as docker does.
    FakeTool& replying(std::vector<std::string> leadingArguments, std::string stdoutText, int exitCode = 0,
                       std::string stderrText = {});

    // Writes the script (mode 0755) and its files, making missing parent folders, and forgets
    // the calls of an earlier install. Returns path().
    const std::filesystem::path& install() const;

    const std::filesystem::path& path() const { return path_; }

    // The arguments of every call so far, oldest first; empty when the tool was never run.
    // Only meaningful after recordingCalls().
    std::vector<std::vector<std::string>> calls() const;

private:
    struct Reply {
        std::vector<std::string> leadingArguments;
        std::string stdoutText;
        int exitCode = 0;
        std::string stderrText;
    };

    std::filesystem::path sideFile(const std::string& suffix) const;

    std::filesystem::path path_;
    std::string stdout_;
    std::string stderr_;
    int exitCode_ = 0;
    std::chrono::milliseconds delay_{0};
    bool recordsCalls_ = false;
    std::vector<Reply> replies_;
};

}  // namespace qm::testing
