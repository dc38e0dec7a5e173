/*
 * Turns reason messages into English text for sending and finds the message again from a received
 * text. The way back tries a table of patterns in order: each one cuts the argument texts out of
 * the reason, rebuilds the message from them and accepts it only if the English is identical. The
 * reason inside a protection message is looked up separately by its whole text. Both tables are
 * built once, on first use, and only read afterwards.
 */
#include "core/privileged/HelperReply.h"

#include <charconv>
#include <map>
#include <optional>
#include <vector>

#include "core/base/Utf8Text.h"
#include "core/catalog/L.h"
#include "core/privileged/HelperReplyPattern.h"
#include "core/protection/MusicProductionProfile.h"

namespace qm::HelperReply {

namespace {

namespace helper = L::helper;
namespace fs = L::core::fs;
using Arguments = std::vector<std::string>;
using Built = std::optional<LocalizedMessage>;

// A whole decimal number of the type; none for a sign "+", blanks, other characters or overflow.
template <class Integer>
std::optional<Integer> decimal(const std::string& text) {
    Integer value{};
    // from_chars skips no blanks and takes a minus sign but no plus. It stops at the first
    // character that does not fit, so "12x" parses as 12 with the end before "x"; comparing the
    // end with the text's end refuses that. A number too large for the type sets the error.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// A fixed message, built on first use and handed out as copies.
template <LocalizedMessage (*Builder)()>
LocalizedMessage builtOnce() {
    // Each builder instantiates its own function and so its own static, whose initialisation is
    // thread-safe.
    static const LocalizedMessage message = Builder();
    return message;
}

// A builder of one text argument, used unchanged.
template <class Builder>
Pattern withText(Builder builder) {
    return Pattern::probed(1, [builder](const Arguments& texts) -> Built { return builder(texts[0]); });
}

const std::map<std::string, LocalizedMessage, std::less<>>& protectionReasons() {
    // The lambda runs once, under the thread-safe initialisation of a local static; afterwards the
    // map is only read, so lookups need no lock.
    static const auto reasons = [] {
        std::map<std::string, LocalizedMessage, std::less<>> table;
        // The first message added for an English text stays; a later one with the same text is
        // ignored.
        const auto add = [&table](LocalizedMessage message) { table.try_emplace(message.english, std::move(message)); };
        // Only the rules' reasons are used here, so "/" merely stands in for a home folder.
        for (const auto& rule : MusicProductionProfile::profile("/").rules) add(rule.reason);
        add(L::core::protection::alwaysKeepWithNoteReason(helper::validationAlwaysKeepNote()));
        add(L::core::protection::alwaysKeepChosenReason());
        add(L::core::protection::pluginBundleMusicContentReason());
        add(L::core::protection::pluginBundleActivationMaterialReason());
        add(helper::validationProtectionProfileFallback());
        add(helper::validationHiddenFolderCaches());
        add(helper::validationPlugins());
        return table;
    }();
    return reasons;
}

// Every reason the helper sends, in the order they are tried: an earlier pattern wins.
const std::vector<Pattern>& patterns() {
    // Creating the table already calls the probed builders, and the one for protected items
    // reaches protectionReason(). No builder may call message(), which would enter this
    // initialisation again. Probes are large numbers, so a probed pattern knows only the wording
    // for such a count. That is why a count of 1 has its own pattern, placed before the general
    // one, both for protected items and for changed contents.
    static const std::vector<Pattern> table{
        Pattern::exact(malformedRequest()),
        Pattern::exact(missingAuthorization()),
        Pattern::exact(invalidAuthorization()),
        Pattern::exact(authorizationCancelled()),
        Pattern::exact(authorizationDenied()),
        Pattern::probed(1,
                        [](const Arguments& texts) -> Built {
                            // A captured text that is no 32-bit number makes this pattern decline,
                            // and the search goes on with the next one.
                            const auto status = decimal<std::int32_t>(texts[0]);
                            if (!status) return std::nullopt;
                            return authorizationFailed(*status);
                        }),
        Pattern::exact(indexMeasured()),
        Pattern::probed(1,
                        [](const Arguments& texts) -> Built {
                            const auto code = decimal<std::int32_t>(texts[0]);
                            if (!code) return std::nullopt;
                            return mdutilExited(*code);
                        }),
        Pattern::probed(
            2, [](const Arguments& texts) -> Built { return helper::validationCallerMismatch(texts[0], texts[1]); }),
        Pattern::probed(
            1, [](const Arguments& texts) -> Built { return helper::validationProtected(protectionReason(texts[0])); }),
        withText([](const std::string& text) { return helper::validationInvalidPath(text); }),
        withText([](const std::string& text) { return helper::validationNotRegularUser(text); }),
        withText([](const std::string& text) { return helper::validationSystemLocation(text); }),
        withText([](const std::string& text) { return helper::validationOutsideAllowedRoots(text); }),
        withText([](const std::string& text) { return helper::validationSymlinkInPath(text); }),
        withText([](const std::string& text) { return helper::validationNotMountPoint(text); }),
        Pattern::exact(helper::validationTokenMismatch()),
        withText([](const std::string& text) { return helper::validationVolumeNotEligible(text); }),
        withText([](const std::string& text) { return helper::removalNotFullyInspected(text); }),
        Pattern::exact(helper::removalContainsProtected(1)),
        Pattern::probed(1,
                        [](const Arguments& texts) -> Built {
                            // Counts are 64-bit, unlike the status and exit codes above.
                            const auto count = decimal<std::int64_t>(texts[0]);
                            if (!count) return std::nullopt;
                            return helper::removalContainsProtected(*count);
                        }),
        Pattern::probed(1, [](const Arguments& texts) -> Built { return helper::removalContentsChanged(1, texts[0]); }),
        Pattern::probed(2,
                        [](const Arguments& texts) -> Built {
                            // Only the reviewed count must be a number here; the current count is
                            // handed on as the text captured.
                            const auto reviewed = decimal<std::int64_t>(texts[0]);
                            if (!reviewed) return std::nullopt;
                            return helper::removalContentsChanged(*reviewed, texts[1]);
                        }),
        withText([](const std::string& text) { return fs::errorNotFound(text); }),
        withText([](const std::string& text) { return fs::errorAccessDenied(text); }),
        withText([](const std::string& text) { return fs::errorCloudPlaceholder(text); }),
        withText([](const std::string& text) { return fs::errorCrossDevice(text); }),
        withText([](const std::string& text) { return fs::errorIdentityMismatch(text); }),
        withText([](const std::string& text) { return fs::errorNotADirectory(text); }),
        withText([](const std::string& text) { return fs::errorSymlinkRefused(text); }),
    };
    return table;
}

}  // namespace

LocalizedMessage message(const std::string& reason) {
    // A match of the pieces alone does not end the search: if rebuilding fails or gives another
    // text, later patterns still get their turn.
    for (const auto& pattern : patterns()) {
        const auto captured = pattern.captures(reason);
        if (!captured) continue;
        // Captures come in text order, but the builder expects its own. With the order {1, 0}, the
        // first capture goes to arguments[1] and the second to arguments[0]. An exact pattern
        // captures nothing, so its list stays empty.
        Arguments arguments(captured->size());
        for (std::size_t place = 0; place < captured->size(); ++place)
            arguments[pattern.order[place]] = (*captured)[place];
        const auto rebuilt = pattern.make(arguments);
        // Only the form the builder itself writes is accepted ("007" is not the number 7's text).
        if (rebuilt && rebuilt->english == reason) return *rebuilt;
    }
    return LocalizedMessage::verbatim(reason);
}

LocalizedMessage protectionReason(const std::string& reason) {
    // Only a text equal to a stored one in full is found. An unknown reason comes back verbatim,
    // so a protection message around it can still be rebuilt and recognised.
    const auto& reasons = protectionReasons();
    const auto found = reasons.find(reason);
    return found == reasons.end() ? LocalizedMessage::verbatim(reason) : found->second;
}

std::string text(const LocalizedMessage& reason) { return utf8Repaired(reason.english); }

// Messages without arguments go through builtOnce; the two that carry a number are built on each
// call.
LocalizedMessage malformedRequest() { return builtOnce<helper::replyMalformedRequest>(); }
LocalizedMessage missingAuthorization() { return builtOnce<helper::replyMissingAuthorization>(); }
LocalizedMessage invalidAuthorization() { return builtOnce<helper::replyInvalidAuthorization>(); }
LocalizedMessage authorizationCancelled() { return builtOnce<helper::replyAuthorizationCancelled>(); }
LocalizedMessage authorizationDenied() { return builtOnce<helper::replyAuthorizationDenied>(); }
LocalizedMessage authorizationFailed(std::int32_t status) { return helper::replyAuthorizationFailed(status); }
LocalizedMessage indexMeasured() { return builtOnce<helper::replyIndexMeasuredByHelper>(); }
LocalizedMessage mdutilExited(std::int32_t code) { return helper::replyMdutilExit(code); }

}  // namespace qm::HelperReply
