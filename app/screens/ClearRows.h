#pragma once

class QLayout;

namespace qm {

// Takes every row out of a layout that is rebuilt from the model. The rows go later, not at
// once: the button whose click led here may be one of them.
void clearRows(QLayout& layout);

}  // namespace qm
