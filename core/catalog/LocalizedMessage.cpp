/*
 * Builds, combines, compares and hashes user-visible messages and their typed arguments. A
 * combined message holds its finished English and takes its parts as nested messages, so each part
 * keeps its own key. Searching, comparing and hashing follow these nested messages recursively. A
 * nested message is complete before the one around it is made, so the recursion ends.
 */
#include "core/catalog/LocalizedMessage.h"

#include <utility>

#include "core/base/Hashing.h"

namespace qm {

// Lets a string literal convert implicitly: by way of std::string it would take two user-defined
// conversions, and C++ applies only one. `text` must not be null, as a std::string is built from
// it.
LocalizedMessage::LocalizedMessage(const char* text) : LocalizedMessage({}, text, {}) {}

LocalizedMessage::LocalizedMessage(std::string text) : LocalizedMessage({}, std::move(text), {}) {}

LocalizedMessage LocalizedMessage::verbatim(std::string text) { return LocalizedMessage(std::move(text)); }

LocalizedMessage LocalizedMessage::describing(const std::exception& error) {
    // PresentableError isn't derived from std::exception, so this is a cross-cast: it succeeds
    // when the thrown object's class inherits publicly from both, and gives null otherwise.
    if (const auto* presentable = dynamic_cast<const PresentableError*>(&error)) {
        return presentable->message();
    }
    return verbatim(error.what());
}

bool LocalizedMessage::containsAnyKey(const std::set<std::string, std::less<>>& keys) const {
    if (keys.contains(key)) {
        return true;
    }
    for (const auto& argument : arguments()) {
        // Text and date arguments carry no key, so only nested messages are searched, depth first,
        // up to the first match.
        if (const auto* nested = std::get_if<Argument::Message>(&argument.value)) {
            if (nested->message->containsAnyKey(keys)) {
                return true;
            }
        }
    }
    return false;
}

LocalizedMessage LocalizedMessage::joined(const std::vector<LocalizedMessage>& parts, std::string_view separator) {
    if (parts.size() == 1) {
        return parts.front();
    }
    std::string english = englishJoined(parts, separator);
    bool anyKeyed = false;
    for (const auto& part : parts) {
        anyKeyed = anyKeyed || !part.key.empty();
    }
    // No parts at all also end here, as an empty verbatim message.
    if (!anyKeyed) {
        return verbatim(std::move(english));
    }
    std::vector<Argument> arguments;
    arguments.reserve(parts.size() + 1);
    // The separator takes place 0 and the parts follow from place 1: "A" and a keyed "B" joined by
    // ", " give the English "A, B" and the arguments ", ", A, B. Whatever reads a message with
    // `joinedKey` depends on this order.
    arguments.push_back(Argument::text(std::string(separator)));
    for (const auto& part : parts) {
        arguments.push_back(Argument::message(part));
    }
    return LocalizedMessage(std::string(joinedKey), std::move(english), std::move(arguments));
}

LocalizedMessage LocalizedMessage::list(const std::vector<LocalizedMessage>& parts, Conjunction conjunction) {
    // Needed before parts.front() below, which is undefined on an empty vector.
    if (parts.empty()) {
        return LocalizedMessage();
    }
    const bool isAnd = conjunction == Conjunction::and_;
    const std::string_view listKey = isAnd ? listAndKey : listOrKey;
    const std::string_view word = isAnd ? " and " : " or ";
    LocalizedMessage result = parts.front();
    // Each step wraps the result so far, so a list message has exactly two arguments however many
    // parts there are. A, B and C first give "A and B" from A and B, then "A and B and C" from
    // that message and C. A single part skips the loop and is returned unchanged.
    for (std::size_t index = 1; index < parts.size(); ++index) {
        // Copied before `result` is moved into the first argument below, which leaves it without
        // its English.
        std::string english = result.english;
        english.append(word).append(parts[index].english);
        std::vector<Argument> arguments{Argument::message(std::move(result)), Argument::message(parts[index])};
        result = LocalizedMessage(std::string(listKey), std::move(english), std::move(arguments));
    }
    return result;
}

std::vector<std::string> LocalizedMessage::englishList(const std::vector<LocalizedMessage>& parts) {
    std::vector<std::string> texts;
    texts.reserve(parts.size());
    for (const auto& part : parts) {
        texts.push_back(part.english);
    }
    return texts;
}

std::string LocalizedMessage::englishJoined(const std::vector<LocalizedMessage>& parts, std::string_view separator) {
    std::string text;
    for (std::size_t index = 0; index < parts.size(); ++index) {
        // Only the position decides, so an empty part still gets its separator: "A", "" and "B"
        // with ", " give "A, , B".
        if (index > 0) {
            text.append(separator);
        }
        text.append(parts[index].english);
    }
    return text;
}

bool LocalizedMessage::operator==(const LocalizedMessage& other) const {
    // The key has to be compared too, because messages with different keys can share one body.
    // Nested messages compare by content, not by pointer.
    return key == other.key && english == other.english && arguments() == other.arguments();
}

LocalizedMessage::Argument LocalizedMessage::Argument::text(std::string text) {
    return Argument{Text{std::move(text)}};
}

LocalizedMessage::Argument LocalizedMessage::Argument::message(LocalizedMessage message) {
    return Argument{Message{std::make_shared<const LocalizedMessage>(std::move(message))}};
}

LocalizedMessage::Argument LocalizedMessage::Argument::date(const MessageDate& date) {
    // The English is formatted once, here, so that english() can return a reference to it. The
    // time point and both styles stay beside it.
    return Argument{
        Date{date.date, formatMessageDate(date.date, date.dateStyle, date.timeStyle), date.dateStyle, date.timeStyle}};
}

// The reference points into the argument or the message nested in it, so it must not be used after
// the argument is gone.
const std::string& LocalizedMessage::Argument::english() const {
    struct EnglishOf {
        const std::string& operator()(const Text& argument) const { return argument.text; }
        const std::string& operator()(const Message& argument) const { return argument.message->english; }
        const std::string& operator()(const Date& argument) const { return argument.english; }
    };
    return std::visit(EnglishOf{}, value);
}

// Strings and integers all end up here as text, so the number 5 and the string "5" give equal
// arguments.
MessageArgument::MessageArgument(std::string text) : argument_(LocalizedMessage::Argument::text(std::move(text))) {}

MessageArgument::MessageArgument(std::string_view text) : MessageArgument(std::string(text)) {}

// As a std::string is built from it, `text` must not be null.
MessageArgument::MessageArgument(const char* text) : MessageArgument(std::string(text)) {}

MessageArgument::MessageArgument(std::int64_t value) : MessageArgument(std::to_string(value)) {}

MessageArgument::MessageArgument(std::int32_t value) : MessageArgument(std::to_string(value)) {}

MessageArgument::MessageArgument(std::uint32_t value) : MessageArgument(std::to_string(value)) {}

MessageArgument::MessageArgument(LocalizedMessage message)
    : argument_(LocalizedMessage::Argument::message(std::move(message))) {}

MessageArgument::MessageArgument(const MessageDate& date) : argument_(LocalizedMessage::Argument::date(date)) {}

}  // namespace qm

std::size_t std::hash<qm::LocalizedMessage>::operator()(const qm::LocalizedMessage& message) const {
    // Covers the same three values as operator==, so equal messages hash alike; a field added to
    // one must be considered in the other.
    return qm::hashValues(message.key, message.english, message.arguments());
}

std::size_t std::hash<qm::LocalizedMessage::Argument>::operator()(
    const qm::LocalizedMessage::Argument& argument) const {
    using Argument = qm::LocalizedMessage::Argument;
    struct HashOf {
        std::size_t operator()(const Argument::Text& text) const { return qm::hashValues(text.text); }
        // Hashes the nested message, not its pointer: equal messages may sit in separate nodes and
        // must still give one hash.
        std::size_t operator()(const Argument::Message& nested) const { return qm::hashValue(*nested.message); }
        std::size_t operator()(const Argument::Date& date) const {
            return qm::hashValues(date.date.time_since_epoch().count(), date.english, static_cast<int>(date.dateStyle),
                                  static_cast<int>(date.timeStyle));
        }
    };
    // Starting from the kind's index sets apart a text and a nested message, even where their
    // contents hash alike.
    std::size_t seed = argument.value.index();
    qm::hashCombine(seed, std::visit(HashOf{}, argument.value));
    return seed;
}
