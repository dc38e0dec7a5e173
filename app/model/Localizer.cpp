/*
 * Chooses a language and renders messages in it. The native language and the tables are settled at
 * construction, so afterwards only the atomic choice varies. text() resolves that choice to a code
 * once and hands it down through render and renderArgument, which call each other for nested
 * messages. Where the table has no usable entry, that message alone falls back to its English
 * text.
 */
#include "app/model/Localizer.h"

#include <algorithm>
#include <cctype>

#include "app/model/EnvironmentLanguages.h"
#include "app/model/LanguageFile.h"
#include "app/model/MainBundle.h"
#include "app/model/ObjectFormat.h"

namespace qm {

namespace {

// The primary language of an identifier such as "ko-KR" or "en_US", lower-cased.
std::string primaryLanguage(const std::string& identifier) {
    // Without a separator, find_first_of gives npos and the whole identifier is kept. "ko-KR"
    // becomes "ko", and plain "EN" becomes "en" after the lower-casing below.
    std::string language = identifier.substr(0, identifier.find_first_of("-_"));
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char above 127 may have.
    std::transform(language.begin(), language.end(), language.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return language;
}

// The user's order decides, not the order of the available languages: "fr-FR", "ko-KR", "en-US"
// gives "ko", since "fr" is skipped and "ko" matches before "en" is tried.
std::string bestNativeLanguage(const std::vector<std::string>& preferredLanguages) {
    const auto& available = Localizer::availableLanguages();
    for (const auto& preferred : preferredLanguages) {
        const auto language = primaryLanguage(preferred);
        if (std::find(available.begin(), available.end(), language) != available.end()) return language;
    }
    return "en";
}

std::map<std::string, StringTable> tablesIn(const std::string& resourcesPath) {
    std::map<std::string, StringTable> tables;
    for (const auto& code : Localizer::availableLanguages()) {
        // A language whose table does not load is left out of the map, and render then answers in
        // English for it.
        if (auto table = StringTable::load(resourcesPath + "/l10n/" + code + "/Strings.json")) {
            tables.emplace(code, std::move(*table));
        }
    }
    return tables;
}

// The single character a missing table entry answers with.
constexpr std::string_view missingEntry = "\xEF\xBF\xBF";

}  // namespace

const std::vector<std::string>& Localizer::availableLanguages() {
    static const std::vector<std::string> languages{"en", "ko"};
    return languages;
}

Localizer::Localizer(const std::vector<std::string>& preferredLanguages, const std::string& resourcesPath,
                     std::optional<std::string> currentRegion, QObject* parent)
    : Localizer(preferredLanguages, tablesIn(resourcesPath), std::move(currentRegion), parent) {}

Localizer::Localizer(const std::vector<std::string>& preferredLanguages, std::map<std::string, StringTable> tables,
                     std::optional<std::string> currentRegion, QObject* parent)
    : QObject(parent),
      native_(bestNativeLanguage(preferredLanguages)),
      tables_(std::move(tables)),
      currentRegion_(std::move(currentRegion)) {}

Localizer& Localizer::shared() {
    // The initialiser runs once even when several threads ask first, as the language guarantees
    // for a local static.
    static Localizer* const instance = [] {
        const auto preferred = EnvironmentLanguages::current();
        std::optional<std::string> region;
        if (const auto territory = QLocale::system().territory(); territory != QLocale::AnyTerritory) {
            region = QLocale::territoryToCode(territory).toStdString();
        }
        const auto bundle = MainBundle::main();
        // Lives as long as the process: views still render while the application winds down.
        return new Localizer(preferred, bundle ? bundle->resourcesPath() : std::string(), region);
    }();
    return *instance;
}

std::string Localizer::languageCode() const {
    const auto current = choice();
    return current == LanguageChoice::automatic ? native_ : std::string(rawValue(current));
}

std::string Localizer::localeName() const { return localeNameFor(languageCode()); }

std::string Localizer::localeNameFor(const std::string& code) const {
    // With region "DE", Korean gives "ko_DE"; with none, or an empty one, it gives "ko_KR".
    if (currentRegion_ && !currentRegion_->empty()) return code + "_" + *currentRegion_;
    return code + (code == "ko" ? "_KR" : "_US");
}

QLocale Localizer::locale() const { return QLocale(QString::fromStdString(localeName())); }

// The code is read once here, so a choice that changes during rendering cannot mix two languages
// in one message.
std::string Localizer::text(const LocalizedMessage& message) const { return render(message, languageCode()); }

std::string Localizer::render(const LocalizedMessage& message, const std::string& code) const {
    if (code == "en" || message.key.empty()) return message.english;
    const auto table = tables_.find(code);
    if (table == tables_.end()) return message.english;
    const auto& arguments = message.arguments();
    // A joined message needs no table entry: its first argument is the separator, the rest are the
    // parts. With ", ", "A" and "B", i = 1 appends "A" and i = 2 appends ", B", giving "A, B". If
    // the first argument is not text, the ordinary lookup below applies.
    if (message.key == LocalizedMessage::joinedKey && !arguments.empty()) {
        if (const auto* separator = std::get_if<LocalizedMessage::Argument::Text>(&arguments.front().value)) {
            std::string joined;
            for (std::size_t i = 1; i < arguments.size(); ++i) {
                if (i > 1) joined += separator->text;
                joined += renderArgument(arguments[i], code);
            }
            return joined;
        }
    }
    const std::string* format = table->second.find(message.key);
    // The marker is compared as well as null, so that an entry holding it is never shown to the
    // user.
    if (format == nullptr || *format == missingEntry) return message.english;
    std::vector<std::string> rendered;
    rendered.reserve(arguments.size());
    for (const auto& argument : arguments) rendered.push_back(renderArgument(argument, code));
    return formatObjects(*format, rendered);
}

std::string Localizer::renderArgument(const LocalizedMessage::Argument& argument, const std::string& code) const {
    return std::visit(
        [&](const auto& value) -> std::string {
            using Value = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Value, LocalizedMessage::Argument::Text>) {
                return value.text;
            } else if constexpr (std::is_same_v<Value, LocalizedMessage::Argument::Message>) {
                return render(*value.message, code);
            } else {
                // The date follows the code being rendered rather than the current choice, so it
                // matches the text around it.
                return formatMessageDate(value.date, value.dateStyle, value.timeStyle, localeNameFor(code));
            }
        },
        argument.value);
}

void Localizer::assign(LanguageChoice choice) {
    // The exchange returns the previous choice, so setting the same one again emits nothing. The
    // new value is stored before the signal, so a slot that calls choice() already sees it.
    if (choice_.exchange(choice, std::memory_order_acq_rel) != choice) emit choiceChanged();
}

void Localizer::load(const std::string& path) { assign(LanguageFile::read(path)); }

void Localizer::setChoice(LanguageChoice choice) { assign(choice); }

}  // namespace qm
