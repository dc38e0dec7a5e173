#pragma once

#include <cstddef>
#include <exception>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/base/InternedText.h"
#include "core/base/SharedArray.h"
#include "core/catalog/MessageDate.h"

namespace qm {

// A user-visible text: a catalog key, the finished English text and the typed arguments a
// translation needs. An empty key marks a text shown unchanged in every language. Messages are
// immutable values, copied freely between threads. Keys come from the catalog's small vocabulary
// and are kept once; the arguments are shared by copies, so a message costs little more than its
// English text.
struct LocalizedMessage {
    struct Argument;
    enum class Conjunction { and_, or_ };

    static constexpr std::string_view joinedKey = "@joined";
    static constexpr std::string_view listAndKey = "common.list.and";
    static constexpr std::string_view listOrKey = "common.list.or";

    InternedText key;
    std::string english;
    SharedArray<Argument> arguments;

    LocalizedMessage() = default;
    LocalizedMessage(InternedText key, std::string english, SharedArray<Argument> arguments);
    // A plain string is a verbatim message: shown unchanged, recorded without arguments.
    LocalizedMessage(const char* text);  // NOLINT(google-explicit-constructor)
    LocalizedMessage(std::string text);  // NOLINT(google-explicit-constructor)

    static LocalizedMessage verbatim(std::string text);
    // The message of an error: its own when it is presentable, else its description verbatim.
    static LocalizedMessage describing(const std::exception& error);

    bool isVerbatim() const { return key.empty(); }
    bool isEmpty() const { return english.empty(); }
    // Whether this message or any message nested in its arguments carries one of the keys.
    bool containsAnyKey(const std::set<std::string, std::less<>>& keys) const;

    // The parts one after another with the separator between them; a single part is returned
    // unchanged, and parts that are all verbatim give a verbatim message.
    static LocalizedMessage joined(const std::vector<LocalizedMessage>& parts, std::string_view separator);
    // The parts named in order with " and " or " or " between each two, folded from the left.
    static LocalizedMessage list(const std::vector<LocalizedMessage>& parts, Conjunction conjunction);
    static std::vector<std::string> englishList(const std::vector<LocalizedMessage>& parts);
    static std::string englishJoined(const std::vector<LocalizedMessage>& parts, std::string_view separator);

    bool operator==(const LocalizedMessage& other) const;
};

// One value a translation needs, in one of three kinds.
struct LocalizedMessage::Argument {
    struct Text {
        std::string text;
        bool operator==(const Text&) const = default;
    };
    // Nested messages are shared immutable nodes, so copying a message never copies its tree.
    struct Message {
        std::shared_ptr<const LocalizedMessage> message;
        bool operator==(const Message& other) const { return *message == *other.message; }
    };
    struct Date {
        Timestamp date;
        std::string english;
        DateStyle dateStyle = DateStyle::abbreviated;
        TimeStyle timeStyle = TimeStyle::shortened;
        bool operator==(const Date&) const = default;
    };

    std::variant<Text, Message, Date> value;

    static Argument text(std::string text);
    static Argument message(LocalizedMessage message);
    static Argument date(const MessageDate& date);

    // The argument's English text: the text, the nested message's English, the date's English.
    const std::string& english() const;

    bool operator==(const Argument&) const = default;
};

// A value that becomes a message argument: text, a 32- or 64-bit integer (decimal digits, no
// grouping), a nested message or a date.
class MessageArgument {
public:
    MessageArgument(std::string text);          // NOLINT(google-explicit-constructor)
    MessageArgument(std::string_view text);     // NOLINT(google-explicit-constructor)
    MessageArgument(const char* text);          // NOLINT(google-explicit-constructor)
    MessageArgument(std::int64_t value);        // NOLINT(google-explicit-constructor)
    MessageArgument(std::int32_t value);        // NOLINT(google-explicit-constructor)
    MessageArgument(std::uint32_t value);       // NOLINT(google-explicit-constructor)
    MessageArgument(LocalizedMessage message);  // NOLINT(google-explicit-constructor)
    MessageArgument(const MessageDate& date);   // NOLINT(google-explicit-constructor)

    const LocalizedMessage::Argument& messageArgument() const { return argument_; }
    const std::string& english() const { return argument_.english(); }

private:
    LocalizedMessage::Argument argument_;
};

// An error that can be shown to the user as a message.
class PresentableError {
public:
    virtual ~PresentableError() = default;
    virtual LocalizedMessage message() const = 0;
};

}  // namespace qm

template <>
struct std::hash<qm::LocalizedMessage> {
    std::size_t operator()(const qm::LocalizedMessage& message) const;
};

template <>
struct std::hash<qm::LocalizedMessage::Argument> {
    std::size_t operator()(const qm::LocalizedMessage::Argument& argument) const;
};
