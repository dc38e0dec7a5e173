/*
 * Checks how a Localizer chooses a language and renders messages, and how the choice is stored on
 * disk. English shows the text carried by the message itself; Korean looks up the key, fills the
 * placeholders, renders nested messages the same way and falls back to English where the table has
 * nothing. Further tests cover locale names, change signals, lenient loading of the language file,
 * and rendering on several threads while the choice changes.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include <QSignalSpy>

#include "app/model/LanguageFile.h"
#include "app/model/Localizer.h"
#include "core/fs/FileSystemError.h"
#include "support/FileContents.h"
#include "support/FixtureTree.h"

namespace qm {
namespace {

using Argument = LocalizedMessage::Argument;

// The entries cover the placeholder forms: plain "%@" takes arguments in turn, "%2$@" takes one by
// position, and "%%" stands for a percent sign. "greedy" asks for more arguments than its test
// supplies.
StringTable koreanTable() {
    return StringTable::fromEntries({
        {"greeting", "안녕하세요"},
        {"found", "%@에서 %@개를 찾았습니다"},
        {"swapped", "%2$@ 다음 %1$@"},
        {"wrapped", "[%@]"},
        {"greedy", "%@ %@ %3$@ 끝"},
        {"percent", "100%% 완료"},
        {"when", "날짜: %@"},
        {"unknown", "\xEF\xBF\xBF"},
    });
}

LocalizedMessage message(std::string key, std::string english, std::vector<Argument> arguments = {}) {
    return LocalizedMessage(std::move(key), std::move(english), std::move(arguments));
}

LocalizedMessage nested(LocalizedMessage inner) {
    // The English text has to be built before inner is moved into the argument below. Its brackets
    // match the table's "[%@]", so both languages show the same nesting.
    const std::string english = "[" + inner.english + "]";
    return message("wrapped", english, {Argument::message(std::move(inner))});
}

// Each test gets a fresh pair of localizers with the same tables, so a choice changed in one test
// does not reach another. The English table's greeting differs from the message's own "Hello" to
// reveal any lookup in it.
struct LocalizerTest : ::testing::Test {
    std::map<std::string, StringTable> tables() {
        std::map<std::string, StringTable> result;
        result.emplace("en", StringTable::fromEntries({{"greeting", "Hello (table)"}}));
        result.emplace("ko", koreanTable());
        return result;
    }
    Localizer korean{{"ko-KR"}, tables(), std::nullopt};
    Localizer english{{"en-US"}, tables(), std::nullopt};
};

// The cases cover hyphen and underscore regions, upper case, an unsupported language ahead of a
// supported one, and lists with no match or no entries, which give English.
TEST_F(LocalizerTest, NativeLanguageIsTheFirstPreferredOneItSpeaks) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"ko-KR", "en"}, "ko"}, {{"fr-FR", "ko"}, "ko"}, {{"en_GB"}, "en"}, {{"de", "fr"}, "en"}, {{}, "en"},
        {{"KO"}, "ko"},
    };
    for (const auto& [preferred, native] : cases) {
        Localizer localizer(preferred, std::map<std::string, StringTable>{}, std::nullopt);
        EXPECT_EQ(localizer.native(), native) << (preferred.empty() ? "(none)" : preferred.front());
        EXPECT_EQ(localizer.languageCode(), native);
    }
}

TEST_F(LocalizerTest, EnglishRendersTheMessagesOwnTextEvenWhereATableHasOne) {
    const MessageDate date{Timestamp(std::chrono::seconds(1'800'000'000))};
    const std::vector<LocalizedMessage> messages{
        message("greeting", "Hello"),
        LocalizedMessage::joined({message("greeting", "Hello"), message("greeting", "Hello")}, "; "),
        message("when", "On a date", {Argument::date(date)}),
    };
    for (const auto& shown : messages) EXPECT_EQ(english.text(shown), shown.english);
    // The explicit choice overrides the native Korean, and the messages then render as they do for
    // an English user.
    korean.setChoice(LanguageChoice::english);
    for (const auto& shown : messages) EXPECT_EQ(korean.text(shown), shown.english);
}

TEST_F(LocalizerTest, KoreanFallsBackToEnglishForWhatTheTableLacks) {
    EXPECT_EQ(korean.text(message("greeting", "Hello")), "안녕하세요");
    EXPECT_EQ(korean.text(message("no.such.key", "Missing")), "Missing");
    // This key is in the table, but its value marks it as having no translation, so the English
    // text is used.
    EXPECT_EQ(korean.text(message("unknown", "Marked missing")), "Marked missing");
    EXPECT_EQ(korean.text(LocalizedMessage::verbatim("/Users/ann/Library")), "/Users/ann/Library");
    // The language stays Korean even without any table; only the texts fall back.
    Localizer withoutKorean({"ko"}, std::map<std::string, StringTable>{}, std::nullopt);
    EXPECT_EQ(withoutKorean.languageCode(), "ko");
    EXPECT_EQ(withoutKorean.text(message("greeting", "Hello")), "Hello");
}

TEST_F(LocalizerTest, KoreanFillsPlaceholdersInAnyOrderAndNeverPastTheArguments) {
    EXPECT_EQ(korean.text(message("found", "Found 3 in Caches", {Argument::text("Caches"), Argument::text("3")})),
              "Caches에서 3개를 찾았습니다");
    EXPECT_EQ(korean.text(message("swapped", "a then b", {Argument::text("a"), Argument::text("b")})), "b 다음 a");
    // One argument for three placeholders: the first becomes "x" and the other two become empty,
    // leaving the three spaces between them.
    EXPECT_EQ(korean.text(message("greedy", "x", {Argument::text("x")})), "x   끝");
    EXPECT_EQ(korean.text(message("percent", "100% done")), "100% 완료");
}

TEST_F(LocalizerTest, KoreanRendersNestedAndJoinedMessagesThroughTheTable) {
    const auto inner = message("greeting", "Hello");
    // The greeting is wrapped three times, and each level is looked up on its own, down to the
    // innermost text.
    EXPECT_EQ(korean.text(nested(nested(nested(inner)))), "[[[안녕하세요]]]");
    // Joined parts are rendered one by one: a table text, a verbatim text that stays as it is, and
    // a nested message. The separator is kept.
    const auto joined = LocalizedMessage::joined(
        {message("greeting", "Hello"), LocalizedMessage::verbatim("plain"), nested(inner)}, "; ");
    EXPECT_EQ(korean.text(joined), "안녕하세요; plain; [안녕하세요]");
}

TEST_F(LocalizerTest, KoreanFormatsDatesInItsLocale) {
    const MessageDate date{Timestamp(std::chrono::seconds(1'800'000'000))};
    const auto shown = message("when", "On a date", {Argument::date(date)});
    // The expected date comes from the same formatter with "ko_KR", so this checks the locale
    // handed on and not the exact wording of a date.
    EXPECT_EQ(korean.text(shown), "날짜: " + formatMessageDate(date.date, date.dateStyle, date.timeStyle, "ko_KR"));
}

TEST_F(LocalizerTest, LocaleTakesTheUsersRegionOrTheLanguagesOwn) {
    EXPECT_EQ(korean.localeName(), "ko_KR");
    EXPECT_EQ(english.localeName(), "en_US");
    // A given region replaces the language's own and stays when the choice changes: "ko_DE"
    // becomes "en_DE".
    Localizer inGermany({"ko"}, std::map<std::string, StringTable>{}, std::string("DE"));
    EXPECT_EQ(inGermany.localeName(), "ko_DE");
    inGermany.setChoice(LanguageChoice::english);
    EXPECT_EQ(inGermany.localeName(), "en_DE");
    EXPECT_EQ(inGermany.locale().language(), QLocale::English);
}

TEST_F(LocalizerTest, SettingTheSameChoiceNotifiesNobody) {
    QSignalSpy changed(&english, &Localizer::choiceChanged);
    // Automatic is already the choice of a new localizer, so this must not emit the signal. Of the
    // two Korean calls below, only the first is a change.
    english.setChoice(LanguageChoice::automatic);
    EXPECT_EQ(changed.count(), 0);
    english.setChoice(LanguageChoice::korean);
    english.setChoice(LanguageChoice::korean);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(english.languageCode(), "ko");
}

// Unknown languages, wrong types, other JSON shapes and broken or empty content all load as
// automatic, and an extra key does no harm.
TEST(LanguageFileTest, LoadReadsTheChoiceLenientlyAndWriteWritesExactBytes) {
    testing::FixtureTree folder;
    const std::string path = folder.path("data/" + std::string(LanguageFile::fileName));
    const std::vector<std::pair<std::string, LanguageChoice>> stored{
        {R"({"language":"ko"})", LanguageChoice::korean},
        {R"({"language":"en","other":1})", LanguageChoice::english},
        {R"({"language":"fr"})", LanguageChoice::automatic},
        {R"({"language":null})", LanguageChoice::automatic},
        {R"({"language":7})", LanguageChoice::automatic},
        {"{}", LanguageChoice::automatic},
        {"[]", LanguageChoice::automatic},
        {"", LanguageChoice::automatic},
        {"{\"language\":", LanguageChoice::automatic},
    };
    for (const auto& [content, choice] : stored) {
        folder.file("data/" + std::string(LanguageFile::fileName), content);
        Localizer localizer({"en"}, std::map<std::string, StringTable>{}, std::nullopt);
        // Starts from a choice other than automatic, so a load that left the old choice in place
        // would fail the automatic cases.
        localizer.setChoice(LanguageChoice::english);
        localizer.load(path);
        EXPECT_EQ(localizer.choice(), choice) << content;
    }
    Localizer localizer({"en"}, std::map<std::string, StringTable>{}, std::nullopt);
    // Neither the folder nor the file exists yet: loading gives automatic, and the write below has
    // to create the folder too.
    const std::string missing = folder.path("missing/" + std::string(LanguageFile::fileName));
    localizer.load(missing);
    EXPECT_EQ(localizer.choice(), LanguageChoice::automatic);
    LanguageFile::write(missing, LanguageChoice::korean);
    EXPECT_EQ(testing::contentsOf(missing), R"({"language":"ko"})");
    LanguageFile::write(missing, LanguageChoice::automatic);
    EXPECT_EQ(testing::contentsOf(missing), R"({"language":"automatic"})");
    localizer.load(missing);
    EXPECT_EQ(localizer.choice(), LanguageChoice::automatic);
}

TEST(LanguageFileTest, AFailedWriteIsThrown) {
    testing::FixtureTree folder;
    // A regular file stands where the path needs a folder, so the write cannot succeed.
    folder.file("file", "not a folder");
    EXPECT_THROW(
        LanguageFile::write(folder.path("file/" + std::string(LanguageFile::fileName)), LanguageChoice::korean),
        FileSystemError);
}

// Four threads render a nested message while this one switches the language 2000 times. Each
// result must be one of the two valid texts, whatever the moment of the switch.
TEST(LocalizerThreadsTest, RenderingFromFourThreadsWhileTheChoiceFlips) {
    std::map<std::string, StringTable> tables;
    tables.emplace("ko", koreanTable());
    Localizer localizer({"en"}, std::move(tables), std::nullopt);
    const auto shown = nested(LocalizedMessage("greeting", "Hello", {}));
    std::atomic<bool> done{false};
    std::vector<std::jthread> renderers;
    std::atomic<int> unexpected{0};
    for (int i = 0; i < 4; ++i) {
        renderers.emplace_back([&] {
            while (!done.load()) {
                const auto text = localizer.text(shown);
                if (text != "[Hello]" && text != "[안녕하세요]") ++unexpected;
            }
        });
    }
    for (int flip = 0; flip < 2000; ++flip) {
        localizer.setChoice(flip % 2 == 0 ? LanguageChoice::korean : LanguageChoice::english);
    }
    // The flag must be set before clear(), which joins the threads: they watch only this flag, so
    // the join would otherwise never return. The join also makes the count final, and ends the
    // threads before unexpected, declared after them, is destroyed.
    done = true;
    renderers.clear();
    EXPECT_EQ(unexpected.load(), 0);
}

}  // namespace
}  // namespace qm
