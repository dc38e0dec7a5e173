/*
 * Turns the settings gathered by the chained setters into a shell script with side files, and
 * reads back the log which that script writes. Nothing reaches the disk before install, so
 * settings changed later need another install. Output texts go into files that the script prints
 * with cat, while paths and expected arguments are quoted into the script itself.
 */
#include "support/FakeTool.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace qm::testing {

namespace {

namespace fs = std::filesystem;

// Calls are logged as NUL-terminated tokens: "a<argument>" for each argument, "." ending a call.
constexpr char kArgumentMark = 'a';
// Cannot clash with an argument: a literal "." is logged as "a.".
constexpr const char* kEndOfCall = ".";

// Single quotes keep everything literal except a single quote, which has to close the string, add
// an escaped quote and reopen it: it's becomes 'it'\''s'.
std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

void writeFile(const fs::path& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    // Closing flushes the buffer, so a full disk shows in the stream state before it is tested.
    out.close();
    if (!out) {
        throw std::runtime_error("could not write " + path.string());
    }
}

}  // namespace

FakeTool::FakeTool(fs::path path) : path_(std::move(path)) {}

FakeTool& FakeTool::withStdout(std::string text) {
    stdout_ = std::move(text);
    return *this;
}

FakeTool& FakeTool::withStderr(std::string text) {
    stderr_ = std::move(text);
    return *this;
}

FakeTool& FakeTool::withExitCode(int code) {
    exitCode_ = code;
    return *this;
}

FakeTool& FakeTool::withDelay(std::chrono::milliseconds delay) {
    delay_ = delay;
    return *this;
}

FakeTool& FakeTool::recordingCalls() {
    recordsCalls_ = true;
    return *this;
}

FakeTool& FakeTool::replying(std::vector<std::string> leadingArguments, std::string stdoutText, int exitCode,
                             std::string stderrText) {
    replies_.push_back({std::move(leadingArguments), std::move(stdoutText), exitCode, std::move(stderrText)});
    return *this;
}

const fs::path& FakeTool::install() const {
    fs::create_directories(path_.parent_path());
    std::ostringstream script;
    // Absolute commands only: the code under test may run tools with an empty environment.
    script << "#!/bin/sh\n# A fake tool written by a test.\n";
    if (recordsCalls_) {
        fs::remove(sideFile(".calls"));
        // The braces put the whole call under one append, so even a call without arguments leaves
        // its end mark.
        script << "{ for argument in \"$@\"; do printf '" << kArgumentMark << "%s\\0' \"$argument\"; done; "
               << "printf '" << kEndOfCall << "\\0'; } >> " << shellQuoted(sideFile(".calls")) << "\n";
    }
    // Each matching block exits, so the order of adding decides, and neither the delay nor the
    // default output below is reached.
    for (std::size_t index = 0; index < replies_.size(); ++index) {
        const Reply& reply = replies_[index];
        const fs::path output = sideFile(".reply" + std::to_string(index));
        writeFile(output, reply.stdoutText);
        // The count is tested first because a missing argument expands to the same empty text as
        // an empty one.
        script << "if [ \"$#\" -ge " << reply.leadingArguments.size() << " ]";
        for (std::size_t position = 0; position < reply.leadingArguments.size(); ++position) {
            // The braces matter from the tenth argument on, since the shell reads $10 as $1
            // followed by 0.
            script << " && [ \"${" << position + 1 << "}\" = " << shellQuoted(reply.leadingArguments[position]) << " ]";
        }
        const fs::path errors = sideFile(".reply" + std::to_string(index) + ".stderr");
        writeFile(errors, reply.stderrText);
        script << "; then /bin/cat " << shellQuoted(output) << "; /bin/cat " << shellQuoted(errors) << " >&2; exit "
               << reply.exitCode << "; fi\n";
    }
    if (delay_.count() > 0) {
        char seconds[32];
        // The padding keeps the fraction right: 300 ms becomes 0.300 and 5 ms becomes 0.005, not
        // 0.5.
        std::snprintf(seconds, sizeof seconds, "%lld.%03lld", static_cast<long long>(delay_.count() / 1000),
                      static_cast<long long>(delay_.count() % 1000));
        script << "/bin/sleep " << seconds << " </dev/null >/dev/null 2>&1\n";
    }
    if (!stdout_.empty()) {
        writeFile(sideFile(".stdout"), stdout_);
        script << "/bin/cat " << shellQuoted(sideFile(".stdout")) << "\n";
    }
    if (!stderr_.empty()) {
        writeFile(sideFile(".stderr"), stderr_);
        script << "/bin/cat " << shellQuoted(sideFile(".stderr")) << " >&2\n";
    }
    script << "exit " << exitCode_ << "\n";
    writeFile(path_, script.str());
    // Sets the mode outright, whatever the umask left.
    fs::permissions(path_, fs::perms(0755), fs::perm_options::replace);
    return path_;
}

std::vector<std::vector<std::string>> FakeTool::calls() const {
    std::ifstream in(sideFile(".calls"), std::ios::binary);
    // No log exists until the first recorded call, so this means no calls rather than an error.
    if (!in) {
        return {};
    }
    const std::string log{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::vector<std::string>> calls;
    std::vector<std::string> current;
    std::size_t start = 0;
    // Takes one NUL-terminated token per round; bytes after the last NUL are ignored.
    for (std::size_t end = log.find('\0'); end != std::string::npos; end = log.find('\0', start)) {
        const std::string token = log.substr(start, end - start);
        start = end + 1;
        if (token == kEndOfCall) {
            calls.push_back(std::move(current));
            // A moved-from vector has unspecified content, so it is emptied before the next call.
            current.clear();
        } else if (!token.empty() && token.front() == kArgumentMark) {
            current.push_back(token.substr(1));
        } else {
            throw std::runtime_error("malformed call log of " + path_.string());
        }
    }
    return calls;
}

fs::path FakeTool::sideFile(const std::string& suffix) const {
    fs::path side = path_;
    // Appends to the file name itself, so bin/docker becomes bin/docker.calls; the / operator
    // would make a path below it.
    side += suffix;
    return side;
}

}  // namespace qm::testing
