#pragma once

#include <QObject>
#include <QTranslator>

namespace qm {

class Localizer;

// Qt's own texts (standard buttons, line-edit menus, the file dialog) in the interface language:
// Qt's translation catalog for the localizer's language is installed in the application, and
// swapped whenever the choice changes. English needs none. Lives on the GUI thread, after the
// application object is made.
class QtStandardTexts final : public QObject {
    Q_OBJECT

public:
    // Installs the catalog of the language in force at once.
    explicit QtStandardTexts(Localizer& localizer, QObject* parent = nullptr);
    ~QtStandardTexts() override;

    QtStandardTexts(const QtStandardTexts&) = delete;
    QtStandardTexts& operator=(const QtStandardTexts&) = delete;

private:
    void apply();

    Localizer& localizer_;
    QTranslator translator_;
    bool installed_ = false;
};

}  // namespace qm
