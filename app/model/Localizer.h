#pragma once

#include <atomic>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QLocale>
#include <QObject>
#include <QString>

#include "app/model/LanguageChoice.h"
#include "app/model/StringTable.h"
#include "core/catalog/LocalizedMessage.h"

namespace qm {

// Renders messages in the interface language and keeps the user's choice of it. English comes
// straight from a message; Korean from the string table in the bundle's resources, arguments
// rendered recursively. Rendering reads only immutable tables and an atomic choice, so any thread
// may render (the password check renders its prompt on the worker that waits for PAM); the choice
// itself changes on the GUI thread, which `choiceChanged` tells every view.
class Localizer final : public QObject {
    Q_OBJECT

public:
    // The languages the app speaks, in the order they are matched against the preferred ones.
    static const std::vector<std::string>& availableLanguages();

    // `preferredLanguages` are the platform's, best first ("ko-KR", "en_US"...); the tables are
    // read from `resourcesPath`/l10n/<code>/Strings.json; `currentRegion` is the region of the
    // user's locale ("DE"), none when it has none. Reads no language file.
    Localizer(const std::vector<std::string>& preferredLanguages, const std::string& resourcesPath,
              std::optional<std::string> currentRegion, QObject* parent = nullptr);
    // The same with the tables given, by language code.
    Localizer(const std::vector<std::string>& preferredLanguages, std::map<std::string, StringTable> tables,
              std::optional<std::string> currentRegion, QObject* parent = nullptr);

    // The app's one localizer, made on first use from the session's languages (LANGUAGE, then
    // LANG) and the bundle.
    static Localizer& shared();

    // The language used while the choice is automatic: "en" or "ko", fixed at creation.
    const std::string& native() const { return native_; }
    LanguageChoice choice() const { return choice_.load(std::memory_order_acquire); }
    // The chosen language's code, or the native one while the choice is automatic.
    std::string languageCode() const;
    // The code with the user's region, or KR for Korean and US otherwise when there is none.
    std::string localeName() const;
    QLocale locale() const;

    // The message in the current language; never fails (anything missing falls back to English).
    std::string text(const LocalizedMessage& message) const;
    QString qtext(const LocalizedMessage& message) const { return QString::fromStdString(text(message)); }

    // Takes the choice the language file holds (automatic when it cannot be read).
    void load(const std::string& path);
    // Switches at once; the file is the model's to write (AppModel::chooseLanguage), on a worker.
    void setChoice(LanguageChoice choice);

signals:
    void choiceChanged();

private:
    void assign(LanguageChoice choice);
    std::string localeNameFor(const std::string& code) const;
    std::string render(const LocalizedMessage& message, const std::string& code) const;
    std::string renderArgument(const LocalizedMessage::Argument& argument, const std::string& code) const;

    std::string native_;
    std::atomic<LanguageChoice> choice_{LanguageChoice::automatic};
    std::map<std::string, StringTable> tables_;
    std::optional<std::string> currentRegion_;
};

}  // namespace qm
