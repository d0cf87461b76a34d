// The console's view of the push log ("/qovpost" types
// "PostTypeDisplayGetPushLog" and "PushLogRestore"). Request threads.
#pragma once

#include <string>

#include "app/app.h"

namespace app {

// {"size": N, "entries": [{"id", "sheet", "sheetName", "fileName", "time",
// "source", "replace", "rowsBefore", "rowsAfter", "restorable"}, ...]},
// newest first; or the store's error text.
std::string PushLogJson(App& app);

// Restores the sheet of entry `id` (decimal text) as it was before that
// update and tells the screen; "ok", or why not.
std::string RestoreFromPushLog(App& app, const std::string& id, const std::string& source);

}  // namespace app
