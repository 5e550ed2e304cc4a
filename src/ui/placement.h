#pragma once
// The main window's placement as OSTRIVANE.INI keeps it: the normal rectangle (left,
// top, right, bottom of the window's client area in desktop coordinates), the show
// command and the restore-to-maximised flag, in the numbers the Windows program wrote,
// so that an INI file carried over keeps meaning the same.
#include <QRect>

#include "settings/app_settings.h"

class QWidget;

namespace ostrivane::ui {

// Show commands and flag values of the stored record.
inline constexpr uint32_t kShowNormal = 1;
inline constexpr uint32_t kShowMinimized = 2;
inline constexpr uint32_t kShowMaximized = 3;
inline constexpr uint32_t kRestoreToMaximized = 2;

// The window's placement now: its normal rectangle (also while maximised or
// minimised), its state as the show command, and the restore-to-maximised flag when
// it is maximised.
CWindowPlacement CapturePlacement(const QWidget& window);

// The normal rectangle of a stored placement; an empty rectangle when it has none.
QRect NormalRect(const CWindowPlacement& placement);

// Puts the window at the stored normal rectangle and shows it minimised (startIconic)
// or normally. The stored show command is not used, so a window closed while maximised
// comes back at its normal size. The rectangle grows to the window's minimum size and
// moves onto the nearest screen when it lies off every screen, so the window is never
// out of reach. A placement without a normal rectangle changes nothing but the showing.
void ApplyPlacement(QWidget& window, const CWindowPlacement& placement, bool startIconic);

}  // namespace ostrivane::ui
