// Where a top-level window really stands on the screen. Under X11 a window manager that
// reparents a frameless window can leave the toolkit believing it stands at the screen's corner
// (seen with openbox in most starts): pop-ups would then open there, and a resize would move
// the window there. settleWindowPosition() asks the window system and puts the toolkit right
// before anything is placed from the window's position; elsewhere it changes nothing.
#pragma once

#include <QPoint>
#include <optional>

class QWidget;

namespace gridvane {

// The window's top-left corner as the window system has it, when it can be asked.
std::optional<QPoint> windowSystemPosition(QWidget *window);

// Makes the window's position (and so every mapToGlobal() inside it) the real one. `widget` may
// be any widget of the window; a window not shown yet is left alone.
void settleWindowPosition(QWidget *widget);

} // namespace gridvane
