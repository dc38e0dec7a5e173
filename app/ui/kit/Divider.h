#pragma once

class QWidget;

namespace qm {

// A horizontal hairline in the light border colour, 1 px high, across the width it is given.
QWidget* divider();

}  // namespace qm
