// Window placement shared by the window controllers: centring a top-level window on the
// screen it will appear on, as the toolkit's `center` does.
#pragma once

class QWidget;

namespace velquin::platform {

// Moves the top-level `window` so that it stands in the middle of its screen's available
// area (the primary screen when it has none yet). Call after its size is known.
void centerWindow(QWidget& window);

}  // namespace velquin::platform
