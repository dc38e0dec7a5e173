#pragma once

namespace qm {

// Where the main scan stands, as the screens show it.
enum class ModelScanState { idle, scanning, paused, finished, cancelled };

}  // namespace qm
