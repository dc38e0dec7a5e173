/*
 * Checks that an English sentence from the privileged helper can be turned back into the localized
 * message it was built from, key and arguments included. Text that fits no known sentence must
 * come back verbatim, with an empty key and its wording untouched. A table covers sentences
 * written out as literals, another test describes real error values and reads the descriptions
 * back, and the last one drives the prober that splits a sentence into fixed pieces and arguments.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/catalog/L.h"
#include "core/fs/FileSystemError.h"
#include "core/privileged/HelperReply.h"
#include "core/privileged/HelperReplyPattern.h"
#include "core/privileged/HelperValidationError.h"

namespace qm {
namespace {

// Renders each argument in English so that plain and nested arguments compare as strings. The kind
// of argument is lost here, so nesting has to be checked on the variant itself.
std::vector<std::string> argumentTexts(const LocalizedMessage& message) {
    std::vector<std::string> texts;
    for (const auto& argument : message.arguments()) texts.push_back(argument.english());
    return texts;
}

struct Expected {
    std::string key;  // empty for a verbatim message
    std::vector<std::string> arguments;
};

// The English text has to equal the input whether or not a key was found, so a sentence that
// matches but renders differently fails here.
void expectMessage(const std::string& text, const Expected& expected) {
    SCOPED_TRACE(text);
    const LocalizedMessage message = HelperReply::message(text);
    EXPECT_EQ(message.key, expected.key);
    EXPECT_EQ(message.english, text);
    EXPECT_EQ(argumentTexts(message), expected.arguments);
}

TEST(HelperReplyTests, ReasonsComeBackAsTheirMessages) {
    // Numbers match only in the form they would be printed in: "+7" and "007" are turned away, as
    // is 2147483648, one more than a signed 32-bit integer holds. Plurals must agree with the
    // count, so "1 protected items" stays verbatim. Text arguments may be empty or hold a
    // separator themselves: the uid sentence is cut at the first " but comes from uid ", giving
    // "1" and "2 but comes from uid 3".
    const std::vector<std::pair<std::string, Expected>> cases{
        {"Malformed request.", {"helper.reply.malformedRequest", {}}},
        {"Malformed request. ", {"", {}}},
        {"malformed request.", {"", {}}},
        {"Authorization failed (-60008).", {"helper.reply.authorizationFailed", {"-60008"}}},
        {"Authorization failed (abc).", {"", {}}},
        {"Authorization failed (+7).", {"", {}}},
        {"Authorization failed (007).", {"", {}}},
        {"Authorization failed (2147483648).", {"", {}}},
        {"mdutil exited with 1", {"helper.reply.mdutilExit", {"1"}}},
        {"mdutil exited with ", {"", {}}},
        {"Invalid path: ", {"helper.validation.invalidPath", {""}}},
        {"Invalid path: Not found: /a", {"helper.validation.invalidPath", {"Not found: /a"}}},
        {"Requests are accepted only on behalf of regular users (uid ).", {"helper.validation.notRegularUser", {""}}},
        {"Contains 1 protected item.", {"helper.removal.containsProtected", {"1"}}},
        {"Contains 5 protected items.", {"helper.removal.containsProtected", {"5"}}},
        {"Contains 1 protected items.", {"", {}}},
        {"The contents changed after review (1 item then, 3 now).", {"helper.removal.contentsChanged", {"1", "3"}}},
        {"The contents changed after review (4 items then, 3 now).", {"helper.removal.contentsChanged", {"4", "3"}}},
        {"The contents changed after review (1 items then, 3 now).", {"", {}}},
        {"The contents changed after review (5 items then, 1 now).", {"helper.removal.contentsChanged", {"5", "1"}}},
        {"The request names uid 1 but comes from uid 2 but comes from uid 3.",
         {"helper.validation.callerMismatch", {"1", "2 but comes from uid 3"}}},
        {"Not everything inside could be inspected (x; y).", {"helper.removal.notFullyInspected", {"x; y"}}},
        {"The confirmation does not name this volume.", {"helper.validation.tokenMismatch", {}}},
        {"Refusing to follow symbolic link: /a", {"core.fs.error.symlinkRefused", {"/a"}}},
        {"", {"", {}}},
    };
    for (const auto& [text, expected] : cases) expectMessage(text, expected);
}

TEST(HelperReplyTests, ProtectedReasonsAreNestedMessages) {
    const auto fallback = HelperReply::message("Protected: protection profile");
    EXPECT_EQ(fallback.key, "helper.validation.protected");
    ASSERT_EQ(fallback.arguments().size(), 1u);
    // get_if gives null when the argument holds another alternative, so the assertion after it
    // must stop the test before the pointer is used.
    const auto* nested = std::get_if<LocalizedMessage::Argument::Message>(&fallback.arguments()[0].value);
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->message->key, "helper.validation.protectionProfileFallback");

    const auto keep = HelperReply::message("Protected: Always keep: Always keep (from the app)");
    ASSERT_EQ(keep.arguments().size(), 1u);
    const auto* keepReason = std::get_if<LocalizedMessage::Argument::Message>(&keep.arguments()[0].value);
    ASSERT_NE(keepReason, nullptr);
    EXPECT_EQ(keepReason->message->key, "core.protection.alwaysKeep.withNote.reason");

    // A reason that matches nothing, even an empty one, does not turn the whole sentence verbatim:
    // the outer key stays and the reason becomes a nested verbatim message.
    for (const std::string unknown : {"", "two reasons; joined"}) {
        const auto other = HelperReply::message("Protected: " + unknown);
        EXPECT_EQ(other.key, "helper.validation.protected");
        ASSERT_EQ(other.arguments().size(), 1u);
        const auto* verbatim = std::get_if<LocalizedMessage::Argument::Message>(&other.arguments()[0].value);
        ASSERT_NE(verbatim, nullptr);
        EXPECT_TRUE(verbatim->message->isVerbatim());
        EXPECT_EQ(verbatim->message->english, unknown);
    }
}

// Every refusal the validator makes comes back under its own key.
TEST(HelperReplyTests, ValidationErrorsComeBackUnderTheirKeys) {
    using Error = HelperValidationError;
    // The two uids of the mismatch differ, so arguments read back in the wrong order would show.
    const std::vector<Error::Case> cases{
        Error::InvalidPath{"/a/"},
        Error::NotARegularUser{999},
        Error::SystemProtected{"/usr/x"},
        Error::OutsideAllowedRoots{"/x"},
        Error::SymlinkInPath{"/l"},
        Error::NotAMountPoint{"/Volumes/Old"},
        Error::TokenMismatch{},
        Error::VolumeNotEligible{"-a"},
        Error::CallerMismatch{1001, 1000},
        Error::Protected{L::helper::validationPlugins()},
    };
    for (const auto& value : cases) {
        const Error error(value);
        SCOPED_TRACE(error.description());
        const auto message = HelperReply::message(error.description());
        EXPECT_EQ(message.key, error.message().key);
        EXPECT_EQ(message, error.message());
    }
    // The file system error words an invalid path as the validator does, so its text comes back
    // under the validator's key. The POSIX error's text matches no sentence and stays verbatim.
    const auto fromFiles = HelperReply::message(FileSystemError::invalidPath("/a/..").message().english);
    EXPECT_EQ(fromFiles.key, "helper.validation.invalidPath");
    EXPECT_TRUE(HelperReply::message(FileSystemError::posix("/a", 5).message().english).isVerbatim());
}

TEST(HelperReplyTests, ServiceMessagesAreTheCatalogEntries) {
    EXPECT_EQ(HelperReply::malformedRequest(), L::helper::replyMalformedRequest());
    EXPECT_EQ(HelperReply::indexMeasured().english, "Measured by the helper.");
    EXPECT_EQ(HelperReply::authorizationFailed(-60008).english, "Authorization failed (-60008).");
    EXPECT_EQ(HelperReply::mdutilExited(1).english, "mdutil exited with 1");
}

TEST(HelperReplyPatternTests, ProbingFindsThePiecesAndTheirOrder) {
    // The second argument is printed first. The pieces are the fixed text around the arguments,
    // one more than there are arguments, and the order names the argument that fills each gap: gap
    // 0 holds argument 1. Captures follow the text, so "b before a." gives "b", "a", and the order
    // is needed to see that argument 0 is "a".
    const auto swapped = HelperReply::Pattern::probed(2, [](const std::vector<std::string>& texts) {
        return std::optional<LocalizedMessage>(LocalizedMessage::verbatim(texts[1] + " before " + texts[0] + "."));
    });
    ASSERT_TRUE(swapped.parts);
    EXPECT_EQ(*swapped.parts, (std::vector<std::string>{"", " before ", "."}));
    EXPECT_EQ(swapped.order, (std::vector<std::size_t>{1, 0}));
    EXPECT_EQ(swapped.captures("b before a."), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(swapped.captures("b after a."), std::nullopt);

    // A builder that ignores its argument leaves no gap to locate, so there are no pieces and even
    // the exact sentence captures nothing.
    const auto hidden = HelperReply::Pattern::probed(1, [](const std::vector<std::string>&) {
        return std::optional<LocalizedMessage>(LocalizedMessage::verbatim("no argument shown"));
    });
    EXPECT_FALSE(hidden.parts);
    EXPECT_EQ(hidden.captures("no argument shown"), std::nullopt);
}

}  // namespace
}  // namespace qm
