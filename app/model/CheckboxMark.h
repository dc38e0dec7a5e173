#pragma once

namespace qm {

// The mark of a review checkbox: a group row is mixed while some of its selectable items are.
enum class CheckboxMark { off, on, mixed };

}  // namespace qm
