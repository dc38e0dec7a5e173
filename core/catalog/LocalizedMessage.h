#pragma once

#include <atomic>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/base/InternedText.h"
#include "core/base/SharedVector.h"
#include "core/base/TextComparisons.h"
#include "core/catalog/MessageDate.h"

namespace qm {

// A user-visible text: a catalog key, the finished English text and the typed arguments a
// translation needs. An empty key marks a text shown unchanged in every language. Messages are
// immutable values, copied freely between threads. Messages of equal English and arguments share
// one stored body, kept while any message holds it, so the same text on a million findings is
// kept once and a message costs two pointers: its key and its body.
struct LocalizedMessage {
    struct Argument;
    struct Body;
    enum class Conjunction { and_, or_ };

    static constexpr std::string_view joinedKey = "@joined";
    static constexpr std::string_view listAndKey = "common.list.and";
    static constexpr std::string_view listOrKey = "common.list.or";

    // One counted reference to a shared body; none for the empty message.
    class BodyReference {
    public:
        BodyReference() = default;
        explicit BodyReference(const Body* body) : body_(body) {}
        BodyReference(const BodyReference& other);
        BodyReference(BodyReference&& other) noexcept : body_(std::exchange(other.body_, nullptr)) {}
        BodyReference& operator=(BodyReference other) noexcept {
            std::swap(body_, other.body_);
            return *this;
        }
        ~BodyReference();

    protected:
        friend struct LocalizedMessage;
        const Body* body_ = nullptr;
    };

    // The message's English text. It reads and compares like the const std::string it holds.
    class English : public BodyReference, public TextComparisons<English> {
    public:
        using BodyReference::BodyReference;

        const std::string& str() const;
        std::string_view view() const { return str(); }
        operator const std::string&() const { return str(); }  // NOLINT(google-explicit-constructor)
        operator std::string_view() const { return str(); }    // NOLINT(google-explicit-constructor)

        bool empty() const { return str().empty(); }
        std::size_t size() const { return str().size(); }
        std::size_t length() const { return str().size(); }
        const char* c_str() const { return str().c_str(); }
        const char* data() const { return str().data(); }
        auto begin() const { return str().begin(); }
        auto end() const { return str().end(); }
        char front() const { return str().front(); }
        char back() const { return str().back(); }
        char operator[](std::size_t index) const { return str()[index]; }
        std::size_t find(std::string_view text, std::size_t from = 0) const { return str().find(text, from); }
        std::size_t find(char character, std::size_t from = 0) const { return str().find(character, from); }
        std::size_t rfind(std::string_view text, std::size_t from = std::string::npos) const {
            return str().rfind(text, from);
        }
        std::string substr(std::size_t from, std::size_t count = std::string::npos) const {
            return str().substr(from, count);
        }
        bool starts_with(std::string_view prefix) const { return str().starts_with(prefix); }
        bool ends_with(std::string_view suffix) const { return str().ends_with(suffix); }

        bool operator==(const English& other) const { return body_ == other.body_ || str() == other.str(); }
        std::strong_ordering operator<=>(const English& other) const { return str() <=> other.str(); }
    };

    InternedText key;
    English english;

    // The arguments, kept in the body beside the English.
    const SharedVector<Argument>& arguments() const;

    LocalizedMessage() = default;
    LocalizedMessage(InternedText key, std::string english, SharedVector<Argument> arguments);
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

    // The bodies stored now, for the check that they are freed with their last message.
    static std::size_t storedBodyCount();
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

// What messages of equal English and arguments share, whatever their keys. Made and freed only by
// LocalizedMessage, which keeps each body once.
struct LocalizedMessage::Body {
    mutable std::atomic<std::uint32_t> references{1};
    std::uint32_t hash = 0;  // of the English and the arguments, for the store's lookups
    std::string english;
    SharedVector<Argument> arguments;
    mutable const Body* next = nullptr;  // the store's chain of bodies of one hash; changed under its lock

    // Called by the last reference's release: forgets the body and frees it.
    static void dispose(const Body* body);
};

inline LocalizedMessage::BodyReference::BodyReference(const BodyReference& other) : body_(other.body_) {
    if (body_) body_->references.fetch_add(1, std::memory_order_relaxed);
}

inline LocalizedMessage::BodyReference::~BodyReference() {
    if (body_ && body_->references.fetch_sub(1, std::memory_order_acq_rel) == 1) Body::dispose(body_);
}

inline const std::string& LocalizedMessage::English::str() const {
    static const std::string none;
    return body_ ? body_->english : none;
}

inline const SharedVector<LocalizedMessage::Argument>& LocalizedMessage::arguments() const {
    static const SharedVector<Argument> none;
    return english.body_ ? english.body_->arguments : none;
}

inline std::ostream& operator<<(std::ostream& stream, const LocalizedMessage::English& text) {
    return stream << text.str();
}
inline std::string operator+(const LocalizedMessage::English& text, std::string_view more) {
    return std::string(text.str()).append(more);
}
inline std::string operator+(std::string_view before, const LocalizedMessage::English& text) {
    return std::string(before).append(text.str());
}
inline std::string operator+(const std::string& before, const LocalizedMessage::English& text) {
    return std::string(before).append(text.str());
}
inline std::string operator+(const char* before, const LocalizedMessage::English& text) {
    return std::string(before).append(text.str());
}

// A value that becomes a message argument: text, a 32- or 64-bit integer (decimal digits, no
// grouping), a nested message or a date.
class MessageArgument {
public:
    MessageArgument(std::string text);       // NOLINT(google-explicit-constructor)
    MessageArgument(std::string_view text);  // NOLINT(google-explicit-constructor)
    MessageArgument(const LocalizedMessage::English& text) : MessageArgument(text.str()) {}  // NOLINT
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

// Hashes as the std::string it holds.
template <>
struct std::hash<qm::LocalizedMessage::English> {
    std::size_t operator()(const qm::LocalizedMessage::English& text) const {
        return std::hash<std::string>{}(text.str());
    }
};

template <>
struct std::hash<qm::LocalizedMessage::Argument> {
    std::size_t operator()(const qm::LocalizedMessage::Argument& argument) const;
};
