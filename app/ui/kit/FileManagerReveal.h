#pragma once

#include <string>

class QUrl;

namespace qm {

// The file URL of a path, its bytes taken as the file system's.
QUrl localFileUrl(const std::string& path);

// Shows the item selected in the file manager: its ShowItems over the session bus, else (no file
// manager answers) its folder opened by the desktop. Never a shell command, and never waits: the
// bus's answer arrives later on the GUI thread.
void revealInFileManager(const std::string& path);

}  // namespace qm
