#pragma once

class QWidget;

namespace orvanta {

// Keeps `window` no larger than the desktop its screens make together, now and as screens come,
// go or change: a window as tall as the screen stays possible, and so is a move to another
// screen, but a size asked for by another program cannot make the window, and with it the
// memory its pixels take, grow past what any screen can show.
void boundToScreens(QWidget *window);

} // namespace orvanta
