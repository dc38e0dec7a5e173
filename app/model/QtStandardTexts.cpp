#include "app/model/QtStandardTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>

#include "app/model/Localizer.h"

namespace qm {

QtStandardTexts::QtStandardTexts(Localizer& localizer, QObject* parent) : QObject(parent), localizer_(localizer) {
    connect(&localizer_, &Localizer::choiceChanged, this, &QtStandardTexts::apply);
    apply();
}

QtStandardTexts::~QtStandardTexts() {
    if (installed_) QCoreApplication::removeTranslator(&translator_);
}

void QtStandardTexts::apply() {
    if (installed_) QCoreApplication::removeTranslator(&translator_);
    installed_ = false;
    const auto code = localizer_.languageCode();
    if (code == "en") return;
    // A missing catalog leaves Qt's texts in English, as a missing table entry does for ours.
    if (translator_.load(QString::fromStdString("qtbase_" + code),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        installed_ = QCoreApplication::installTranslator(&translator_);
    }
}

}  // namespace qm
