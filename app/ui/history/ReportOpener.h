#pragma once

#include <string>

class QObject;

namespace qm {

class Workspace;

// Hands a report to the workspace to open only when it is what a removal run writes: a regular
// plain-text file directly in the reports folder, owned by this user, reached without following
// a link. Anything else (a link, a folder, a pipe, a file somewhere else) is not opened, and
// nothing is said. The check reads the disk on a worker; the workspace is called on the GUI
// thread while `guard` lives.
void openReport(QObject& guard, Workspace& workspace, const std::string& reportsFolder, const std::string& path);

// The check alone, on the calling thread.
bool isOpenableReport(const std::string& reportsFolder, const std::string& path);

// How a report is named on screen: its file name without the extension.
std::string reportName(const std::string& path);

}  // namespace qm
