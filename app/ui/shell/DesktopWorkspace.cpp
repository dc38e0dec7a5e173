/*
 * Opens paths as local file URLs and leaves revealing to a shared helper; callers get no result
 * from either.
 */
#include "app/ui/shell/DesktopWorkspace.h"

#include <QDesktopServices>
#include <QUrl>

#include "app/ui/kit/FileManagerReveal.h"

namespace qm {

void DesktopWorkspace::open(const std::string& path) { QDesktopServices::openUrl(localFileUrl(path)); }

void DesktopWorkspace::reveal(const std::string& path) { revealInFileManager(path); }

}  // namespace qm
