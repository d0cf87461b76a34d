// "/qovpost" type "Sheet": an uploaded workbook refills the display store's
// sheet tables that its key selects. Runs on a request thread; the store
// operations take the store's lock themselves.
#pragma once

#include <string>

#include "app/app.h"
#include "app/remote_form.h"

namespace app {

// The answer text: "ok" after a successful update (and its event), else
// the error's text. The sheets' updates are logged under `source`.
std::string UpdateSheetsFromUpload(App& app, const RemoteForm& form, const std::string& source);

}  // namespace app
