/*
 * Checks password confirmation through PAM, first on options alone and then against real accounts
 * made with the system's user tools. The account tests need root and are skipped without it. A
 * callback plays the password dialog: it hands back the right password, a wrong one or nothing,
 * and records that it was asked. The accounts are removed when their test ends, also when an
 * assertion stops it early.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/catalog/L.h"
#include "platform/PamAuthenticationContext.h"
#include "support/FileContents.h"
#include "support/FixtureTree.h"

// POSIX leaves it to the program to declare this variable; the tools inherit the environment
// through it.
extern char** environ;

namespace qm {
namespace {

using Context = AuthenticationContext;

// Runs a system tool by its fixed path with `input` on its standard input; its exit status.
int runTool(const std::string& tool, std::vector<std::string> arguments, const std::string& input = "") {
    // Returns -1 for whatever keeps the tool from ending normally, a value no exit status can
    // have, as those run from 0 to 255.
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return -1;
    // The child closes its copy of the write end: while one is open, a tool that reads to the end
    // of its input, such as chpasswd, would never see that end. Standard error is not redirected,
    // so complaints of a tool show up in the test's output.
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], 0);
    ::posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // The cast is needed because posix_spawn takes char pointers, though it does not change the
    // strings.
    std::vector<char*> argv{const_cast<char*>(tool.c_str())};
    // The arguments were taken by value, so these pointers stay good until the function returns.
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // The error comes back as the return value, not in errno, and pid is meaningful only when it
    // is 0.
    const int spawned = ::posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[0]);
    if (spawned == 0 && !input.empty()) {
        [[maybe_unused]] const auto written = ::write(pipeEnds[1], input.data(), input.size());
    }
    ::close(pipeEnds[1]);
    // Both pipe ends are closed by now, so the tool can finish reading; waiting before that could
    // hang.
    int status = 0;
    if (spawned != 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A user made for one test, with a password, and removed with its home when the test ends.
class ThrowawayUser {
public:
    // Does not throw when a tool fails, so a test has to ask made() before it uses the account.
    // The password is set only once the account exists, and goes to chpasswd as a name:password
    // line on standard input, not as an argument others could see in the process list.
    ThrowawayUser(std::string name, const std::string& password) : name_(std::move(name)) {
        made_ = runTool("/usr/sbin/useradd", {"--no-create-home", "--shell", "/usr/sbin/nologin", name_}) == 0 &&
                runTool("/usr/sbin/chpasswd", {}, name_ + ":" + password + "\n") == 0;
    }
    // Runs even if made() is false, so an account whose password could not be set is removed too.
    ~ThrowawayUser() { runTool("/usr/sbin/userdel", {name_}); }
    // A copy would remove the account a second time, or while the other object still uses it.
    ThrowawayUser(const ThrowawayUser&) = delete;
    ThrowawayUser& operator=(const ThrowawayUser&) = delete;

    bool made() const { return made_; }
    const std::string& name() const { return name_; }

private:
    std::string name_;
    bool made_ = false;
};

TEST(PamAuthenticationContext, OffersNoBiometryAndNeedsAPromptAndAUser) {
    PamAuthenticationContext::Options options;
    options.userName = "someone";
    PamAuthenticationContext noPrompt(options);
    EXPECT_EQ(noPrompt.biometryType(), 0);
    // Biometrics are refused with their own code, so a caller can tell this from the missing
    // prompt below.
    const auto biometrics = noPrompt.canEvaluate(Context::Policy::biometrics);
    EXPECT_FALSE(biometrics.canEvaluate);
    ASSERT_TRUE(biometrics.error);
    EXPECT_EQ(biometrics.error->code, Context::biometryNotAvailable);
    const auto owner = noPrompt.canEvaluate(Context::Policy::deviceOwner);
    EXPECT_FALSE(owner.canEvaluate);
    EXPECT_EQ(owner.error->code, Context::notInteractive);
    EXPECT_EQ(owner.error->description, L::auth::pamNoPrompt());

    // Having a prompt is enough for canEvaluate, even one that would hand back no password.
    options.prompt = [](const std::string&, const std::string&) { return std::optional<std::string>(); };
    EXPECT_TRUE(PamAuthenticationContext(options).canEvaluate(Context::Policy::deviceOwner).canEvaluate);
    options.userName.clear();
    // The prompt is still set, so the refusal comes from the empty user name.
    EXPECT_EQ(PamAuthenticationContext(options).evaluate(Context::Policy::deviceOwner, "r").error->code,
              Context::notInteractive);
}

// The real PAM stack with the service file the app installs, against a user made for the test.
TEST(PamAuthenticationContext, ChecksTheUsersOwnPasswordThroughTheInstalledService) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can make a throwaway user";
    // The process ID in the name keeps test runs at the same time from sharing an account.
    ThrowawayUser user("qmpam" + std::to_string(::getpid()), "correct horse 7");
    ASSERT_TRUE(user.made());

    // The shipped service, and the same without the delay a failed check costs, for the failures.
    testing::FixtureTree tree;
    const auto shipped = testing::contentsOf(std::string(QUILLMOOR_PAM_SERVICE_DIR) + "/quillmoor");
    std::string quick = shipped;
    const auto unix = quick.find("auth     required  pam_unix.so");
    // A shipped file whose line is spelled or spaced differently stops the test here, before the
    // insert uses the position.
    ASSERT_NE(unix, std::string::npos);
    // Goes in just before the newline, so the option ends the pam_unix line and the rest stays as
    // shipped.
    quick.insert(quick.find('\n', unix), " nodelay");
    // The copy keeps the file name, because PAM finds a service by the name of its file in the
    // directory.
    tree.file("pam/quillmoor", quick);

    struct Asked {
        std::string reason, cancelTitle;
    };
    std::vector<Asked> asked;
    // The answer is copied into the prompt, but asked is held by reference and must outlive the
    // contexts made here.
    const auto context = [&](std::optional<std::string> answer, const std::string& directory) {
        PamAuthenticationContext::Options options;
        options.userName = user.name();
        options.configDirectory = directory;
        options.prompt = [&asked, answer](const std::string& reason, const std::string& cancelTitle) {
            asked.push_back({reason, cancelTitle});
            return answer;
        };
        PamAuthenticationContext made(options);
        made.setCancelTitle("Cancel");
        return made;
    };

    // The right password meets no failure delay, so this case can use the shipped file itself.
    auto right = context("correct horse 7", QUILLMOOR_PAM_SERVICE_DIR);
    const auto confirmed = right.evaluate(Context::Policy::deviceOwner, "Confirm removing 1 reviewed item.");
    EXPECT_TRUE(confirmed.success);
    EXPECT_FALSE(confirmed.error);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].reason, "Confirm removing 1 reviewed item.");
    EXPECT_EQ(asked[0].cancelTitle, "Cancel");

    auto wrong = context("incorrect", tree.path("pam").string());
    const auto refused = wrong.evaluate(Context::Policy::deviceOwner, "r");
    EXPECT_FALSE(refused.success);
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->code, Context::authenticationFailed);
    // The app's own sentence, never PAM's English text.
    EXPECT_EQ(refused.error->description, L::auth::pamWrongPassword());

    // No value from the prompt means it was cancelled, which must not be reported as a wrong
    // password.
    auto cancelled = context(std::nullopt, tree.path("pam").string());
    const auto withdrawn = cancelled.evaluate(Context::Policy::deviceOwner, "r");
    EXPECT_FALSE(withdrawn.success);
    ASSERT_TRUE(withdrawn.error);
    EXPECT_EQ(withdrawn.error->code, Context::userCancel);
}

// A locked password (root's on many desktops) could never confirm: the account is told so, and
// no password is asked for. Unlocked again, the same account is asked.
TEST(PamAuthenticationContext, ALockedPasswordIsSaidBeforeAnyIsAskedFor) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can make a throwaway user";
    ThrowawayUser user("qmlock" + std::to_string(::getpid()), "correct horse 7");
    ASSERT_TRUE(user.made());
    // Locking puts a mark before the stored hash so that no password matches; unlocking below
    // takes it away and the old password works again.
    ASSERT_EQ(runTool("/usr/sbin/usermod", {"--lock", user.name()}), 0);
    int asked = 0;
    PamAuthenticationContext::Options options;
    options.userName = user.name();
    options.configDirectory = QUILLMOOR_PAM_SERVICE_DIR;
    // Would give the right password, so a refusal can only come from the lock.
    options.prompt = [&asked](const std::string&, const std::string&) {
        ++asked;
        return std::optional<std::string>("correct horse 7");
    };
    PamAuthenticationContext locked(options);
    const auto refused = locked.evaluate(Context::Policy::deviceOwner, "r");
    EXPECT_FALSE(refused.success);
    ASSERT_TRUE(refused.error);
    // The code is the same as for a missing prompt; the description is what tells the two apart.
    EXPECT_EQ(refused.error->code, Context::notInteractive);
    EXPECT_EQ(refused.error->description, L::auth::pamNoPassword());
    EXPECT_EQ(refused.error->description.english,
              "This account has no password that can confirm it. Run Tide Well as your own user.");
    EXPECT_EQ(asked, 0);

    ASSERT_EQ(runTool("/usr/sbin/usermod", {"--unlock", user.name()}), 0);
    // The options are unchanged, so the lock alone made the difference. The count of 1 below shows
    // the prompt was used once, for this call.
    EXPECT_TRUE(PamAuthenticationContext(options).evaluate(Context::Policy::deviceOwner, "r").success);
    EXPECT_EQ(asked, 1);
}

}  // namespace
}  // namespace qm
