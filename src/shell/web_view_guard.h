// Keeps the designer in its one page: the web view's context menu offers
// text editing only (no back, forward, stop, reload, open or download), and
// no key, mouse button or navigation reloads the page or moves through its
// history, so nothing throws a design away behind the user's back.
// Main thread only.
#pragma once

#include <webkit2/webkit2.h>

namespace shell {

// Whether a context menu keeps an item of this action: text editing only.
bool KeepsMenuAction(WebKitContextMenuAction action);

// Connects the guards to `view` (its menu, keys, mouse buttons and navigation
// decisions) and to `window`, which receives the keys first.
void GuardWebView(GtkWindow* window, WebKitWebView* view);

}  // namespace shell
