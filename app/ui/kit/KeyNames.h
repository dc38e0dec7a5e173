#pragma once

#include <QString>

namespace qm {

// A text naming keyboard shortcuts with the keys of this desktop: the catalog writes the command
// key, "⌘1", where the key here is Ctrl, "Ctrl+1".
QString withDesktopKeys(const QString& text);

}  // namespace qm
