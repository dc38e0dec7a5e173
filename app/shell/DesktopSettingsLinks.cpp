/*
 * Sends two fixed settings addresses to the desktop's URL opener through one helper, and passes
 * file reveals on to the path actions.
 */
#include "app/shell/DesktopSettingsLinks.h"

#include <QDesktopServices>
#include <QUrl>

namespace qm {
namespace {

void openSettingsPane(const char* address) {
    const QUrl url(QString::fromLatin1(address));
    // The result of openUrl is dropped, so callers never learn whether a pane opened.
    if (url.isValid()) QDesktopServices::openUrl(url);
}

}  // namespace

void DesktopSettingsLinks::revealFile(const std::string& path) { paths_.reveal(path); }

void DesktopSettingsLinks::openFullDiskAccessSettings() {
    openSettingsPane("x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles");
}

void DesktopSettingsLinks::openLoginItemsSettings() {
    openSettingsPane("x-apple.systempreferences:com.apple.LoginItems-Settings.extension");
}

}  // namespace qm
