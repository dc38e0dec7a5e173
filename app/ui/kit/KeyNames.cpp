/*
 * Replaces each U+2318 with "Ctrl+" and leaves the rest alone.
 */
#include "app/ui/kit/KeyNames.h"

namespace qm {

QString withDesktopKeys(const QString& text) {
    QString named = text;
    return named.replace(QChar(0x2318), QStringLiteral("Ctrl+"));
}

}  // namespace qm
