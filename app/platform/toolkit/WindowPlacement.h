// Window placement shared by the window controllers: centring a top-level window on the
// screen it will appear on, as the toolkit's `center` does, keeping a tall window inside a
// small (or magnified) screen, and opening a window as one that belongs to its opener. Where
// the desktop places windows itself (Wayland, where a window cannot move itself), no window is
// moved: the compositor places it, over its opener when it has one.
#pragma once

class QScrollArea;
class QWidget;

namespace velquin::platform {

// True when the desktop places windows and ignores a window's own moves (Wayland).
bool desktopPlacesWindows();

// Moves the top-level `window` so that it stands in the middle of its screen's available
// area (the primary screen when it has none yet). Call after its size is known. Does not move
// it where the desktop places windows.
void centerWindow(QWidget& window);

// After the content of a window fitted with fitWindowToScreen has changed (a longer text): grows
// the window to what the content now asks for, never smaller than it is, within the screen's
// available area, and moves it back inside that area where it would stand out of it (where the
// desktop lets windows move).
void refitWindowToScreen(QWidget& window, QScrollArea& scroll);

// Shows the top-level `window` as a window of `opener` (a widget of another window, or null):
// transient for the opener's window while that is on screen (the desktop keeps it above its
// opener and places it there), on the opener's screen, centred where the app places windows.
// Then raises and activates it.
void showForOpener(QWidget& window, const QWidget* opener);

// Gives the top-level `window` the size its content asks for, but keeps it, title bar
// included, inside its screen's available area: the scroll area `scroll` holds the part of
// the window that may scroll and gives up the difference, so that what lies outside it (the
// window's buttons) stays in view. Then centres the window.
void fitWindowToScreen(QWidget& window, QScrollArea& scroll);

}  // namespace velquin::platform
