// The web view's context: its caches and website data go below the user's
// cache folder ($XDG_CACHE_HOME/dalvero/webkit): the page keeps nothing that
// must outlive a cache clean-up.
#pragma once

#include <webkit2/webkit2.h>

namespace shell {

// A new context owned by the caller; without a home folder nothing is
// written to disk.
WebKitWebContext* NewWebContext();

}  // namespace shell
