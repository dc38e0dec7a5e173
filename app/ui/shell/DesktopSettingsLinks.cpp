/*
 * Passes each request straight to a member: files to paths_, both settings panes to panes_.
 */
#include "app/ui/shell/DesktopSettingsLinks.h"

namespace qm {

void DesktopSettingsLinks::revealFile(const std::string& path) { paths_.reveal(path); }

void DesktopSettingsLinks::openFullDiskAccessSettings() { panes_.openFullDiskAccessSettings(); }

void DesktopSettingsLinks::openLoginItemsSettings() { panes_.openLoginItemsSettings(); }

}  // namespace qm
