// Gives the window the size and place it had when it last closed, and
// saves them again when it closes (in the user's settings folder). Sizes
// while maximized or full screen are not kept: the window returns to its
// last normal size, maximized if it was. Main thread only.
#pragma once

#include <gtk/gtk.h>

namespace shell {

// Call before the window is shown; the defaults apply on a first run.
void RememberWindowPlace(GtkWindow* window, int default_width, int default_height);

}  // namespace shell
