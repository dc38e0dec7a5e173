#pragma once

namespace qm {

// The state of a scan control and of its signal: running, paused, or cancelled (final).
enum class ScanControlState { running, paused, cancelled };

}  // namespace qm
