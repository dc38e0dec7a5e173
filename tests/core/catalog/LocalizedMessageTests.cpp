/*
 * Exercises the message type itself rather than catalog wording: joining and listing, the kinds of
 * argument, key lookup through nested messages, equality and hashing, JSON, errors and dates. A
 * message carries a key, English text and arguments, and equality covers all three, so the tests
 * mostly build the expected message by hand and compare whole values. A verbatim message is the
 * plain case, text with no key to look up, and several tests check when a result falls back to it.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <unordered_set>

#include "core/catalog/LocalizedMessage.h"
#include "core/model/Json.h"

namespace qm {
namespace {

using Argument = LocalizedMessage::Argument;

// Builds a message with a key and no arguments, for tests that need a part which must not be
// flattened to plain text.
LocalizedMessage keyed(std::string key, std::string english) {
    return LocalizedMessage(std::move(key), std::move(english), {});
}

TEST(LocalizedMessage, JoinedCombinesOnlyWhatNeedsAKey) {
    // Nothing to join gives the default message, and a single part is returned as it is, with no
    // wrapper and no separator.
    EXPECT_EQ(LocalizedMessage::joined({}, ", "), LocalizedMessage());
    const auto single = keyed("a.b", "A");
    EXPECT_EQ(LocalizedMessage::joined({single}, ", "), single);
    // Neither string has a key, so the result is one verbatim text and the parts are no longer
    // kept apart.
    EXPECT_EQ(LocalizedMessage::joined({"a", "b"}, ", "), LocalizedMessage::verbatim("a, b"));

    // One keyed part is enough to keep the structure. The separator is stored as the first
    // argument and the parts follow in order, the plain "b" as a nested message too.
    const auto mixed = LocalizedMessage::joined({single, "b"}, "; ");
    EXPECT_EQ(mixed.key, "@joined");
    EXPECT_EQ(mixed.english, "A; b");
    EXPECT_EQ(mixed.arguments(),
              (std::vector<Argument>{Argument::text("; "), Argument::message(single), Argument::message("b")}));
}

// Each step wraps the result so far as the first argument and the next item as the second, so a
// list of three is a pair whose first half is itself a pair.
TEST(LocalizedMessage, ListFoldsFromTheLeft) {
    EXPECT_EQ(LocalizedMessage::list({}, LocalizedMessage::Conjunction::and_), LocalizedMessage());
    const auto two = LocalizedMessage::list({"x", "y"}, LocalizedMessage::Conjunction::or_);
    EXPECT_EQ(two.key, "common.list.or");
    EXPECT_EQ(two.english, "x or y");

    const auto a = keyed("k.a", "A");
    const auto three = LocalizedMessage::list({a, "B", "C"}, LocalizedMessage::Conjunction::and_);
    EXPECT_EQ(three.english, "A and B and C");
    // The inner pair, written out by hand. Its English "A and B" is then extended to "A and B and
    // C" in the outer message under the same key.
    const LocalizedMessage firstStep("common.list.and", "A and B", {Argument::message(a), Argument::message("B")});
    EXPECT_EQ(three, LocalizedMessage("common.list.and", "A and B and C",
                                      {Argument::message(firstStep), Argument::message("C")}));
}

TEST(LocalizedMessage, ArgumentsKeepTheirKindAndEnglish) {
    struct Row {
        MessageArgument argument;
        std::string english;
    };
    const auto nested = keyed("n.k", "Nested");
    // Two rows guard the conversions: 4000000000 is above the int32 maximum of 2147483647 and
    // would turn negative if narrowed, and the three-character view has no terminator after "sli",
    // so its length must be respected.
    const Row rows[] = {
        {MessageArgument(std::int32_t{-3}), "-3"},
        {MessageArgument(std::int64_t{1000000}), "1000000"},
        {MessageArgument(std::uint32_t{4000000000U}), "4000000000"},
        {MessageArgument("text"), "text"},
        {MessageArgument(std::string_view("slice").substr(0, 3)), "sli"},
        {MessageArgument(nested), "Nested"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.argument.english(), row.english);
    }
    EXPECT_EQ(MessageArgument(nested).messageArgument(), Argument::message(nested)) << "nested message kept whole";
}

// The key is found two levels down, through middle into deep. A text argument that merely looks
// like a key does not count, so "text.key" is not found.
TEST(LocalizedMessage, ContainsAnyKeyLooksIntoNestedMessagesOnly) {
    const auto deep = keyed("deep.key", "D");
    const LocalizedMessage middle("middle", "M", {Argument::message(deep)});
    const LocalizedMessage top("top", "T", {Argument::text("text.key"), Argument::message(middle)});
    EXPECT_TRUE(top.containsAnyKey({"deep.key"}));
    EXPECT_FALSE(top.containsAnyKey({"text.key", "other"}));
}

TEST(LocalizedMessage, EqualityAndHashingCoverKeyTextAndArguments) {
    const LocalizedMessage base("k", "E", {Argument::text("1")});
    const LocalizedMessage otherKey("j", "E", {Argument::text("1")});
    const LocalizedMessage otherArgument("k", "E", {Argument::text("2")});
    EXPECT_NE(base, otherKey);
    EXPECT_NE(base, otherArgument);
    // Equal messages must hash equally, here a message and its copy. Nothing is demanded of
    // unequal ones, since hashes may collide.
    EXPECT_EQ(std::hash<LocalizedMessage>{}(base), std::hash<LocalizedMessage>{}(LocalizedMessage(base)));
    // Four initialisers, one of them a repeat of base, leave three elements; the other two differ
    // from base in just the key or just the argument.
    const std::unordered_set<LocalizedMessage> set{base, otherKey, otherArgument, base};
    EXPECT_EQ(set.size(), 3U);
}

TEST(LocalizedMessage, TravelsAsItsEnglishTextAlone) {
    const LocalizedMessage message("core.fs.gap.cloudItems", "2 items are stored in the cloud", {Argument::text("2")});
    const std::string text = json::Encoder::plain().text(message);
    EXPECT_EQ(text, R"("2 items are stored in the cloud")");
    // The key and the count are lost on the way through JSON: what is read back is verbatim, so it
    // equals the original in English but not as a message. Encoding it again gives the same text.
    const auto read = json::Decoder::plain().read<LocalizedMessage>(text);
    EXPECT_EQ(read, LocalizedMessage::verbatim("2 items are stored in the cloud"));
    EXPECT_EQ(json::Encoder::plain().text(read), text);
}

TEST(LocalizedMessage, DescribingAnErrorPrefersItsOwnMessage) {
    struct Presentable : std::runtime_error, PresentableError {
        Presentable() : std::runtime_error("described") {}
        LocalizedMessage message() const override { return LocalizedMessage("err.key", "Shown", {}); }
    };
    // The parameter must see the thrown object's real type here: the error's own message wins over
    // "described", the text from what().
    EXPECT_EQ(LocalizedMessage::describing(Presentable()).key, "err.key");
    EXPECT_EQ(LocalizedMessage::describing(std::runtime_error("plain")), LocalizedMessage::verbatim("plain"));
}

TEST(LocalizedMessage, DateArgumentKeepsItsPointInTimeAndEnglish) {
    using namespace std::chrono;
    const MessageDate date{sys_days{2026y / December / 16} + 4h, DateStyle::abbreviated, TimeStyle::omitted};
    const auto argument = MessageArgument(date).messageArgument();
    // std::get throws if the argument holds another kind, so a date flattened to text would fail
    // here.
    const auto& stored = std::get<Argument::Date>(argument.value);
    EXPECT_EQ(stored.date, date.date);
    EXPECT_EQ(stored.english, formatMessageDate(date.date, date.dateStyle, date.timeStyle));
    // Looks for the year alone, because the exact form of a formatted date may vary with the
    // platform's locale data.
    EXPECT_NE(formatMessageDate(date.date, DateStyle::abbreviated, TimeStyle::omitted, "en_US").find("2026"),
              std::string::npos);
}

}  // namespace
}  // namespace qm
