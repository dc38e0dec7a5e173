#pragma once

#include "app/ui/kit/AppActivation.h"

namespace qm {

// Activated each time the application becomes the active one on the desktop.
class DesktopAppActivation final : public AppActivation {
    Q_OBJECT

public:
    explicit DesktopAppActivation(QObject* parent = nullptr);
};

}  // namespace qm
