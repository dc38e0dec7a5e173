#pragma once

#include <vector>

#include "app/help/HelpCatalog.h"

class QWidget;

namespace qm {

class HelpController;

// Draws one block of an article as the widgets the detail column stacks: usually one; none for a
// privacy link the edition does not carry; the link and its failure text for a failed one.
class HelpBlockView {
public:
    static std::vector<QWidget*> make(HelpController& controller, const HelpBlock& block);
};

}  // namespace qm
