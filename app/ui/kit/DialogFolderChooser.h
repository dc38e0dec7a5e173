#pragma once

#include "app/model/FolderChoosing.h"

namespace qm {

// The platform's folder panel, opened window-modal over the active window with open(), never
// exec(), so the app keeps drawing while it is shown.
class DialogFolderChooser final : public FolderChoosing {
public:
    void chooseFolder(const std::string& prompt, const std::string& startFolder, Chosen chosen) override;
};

}  // namespace qm
