// Window placement shared by the window controllers: centring a top-level window on the
// screen it will appear on, as the toolkit's `center` does, and keeping a tall window inside
// a small (or magnified) screen.
#pragma once

class QScrollArea;
class QWidget;

namespace velquin::platform {

// Moves the top-level `window` so that it stands in the middle of its screen's available
// area (the primary screen when it has none yet). Call after its size is known.
void centerWindow(QWidget& window);

// Gives the top-level `window` the size its content asks for, but keeps it, title bar
// included, inside its screen's available area: the scroll area `scroll` holds the part of
// the window that may scroll and gives up the difference, so that what lies outside it (the
// window's buttons) stays in view. Then centres the window.
void fitWindowToScreen(QWidget& window, QScrollArea& scroll);

}  // namespace velquin::platform
