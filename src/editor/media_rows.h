// Rows of a store's MEDIA table: one stored file per view and component.
// Each call takes the store's lock itself and holds it until its statement
// is finalized; call without the lock. Ids and names are bound parameters,
// so any text (quotes included) is matched and stored literally.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "editor/editor_sql.h"
#include "lib/result.h"

namespace Editor {

struct MediaRow {
  std::string Name;
  std::string Data;
};

// Stores a file for (view, component), replacing the row they had.
Lib::Status PutMedia(EditorSQL& store, std::string_view view_id, std::string_view com_id, std::string_view name,
                     std::string_view data);

// The row of (view, component), or none. A failure to read the row is an
// Io error; any other error means the lookup could not be made.
Lib::Result<std::optional<MediaRow>> GetMedia(EditorSQL& store, std::string_view view_id, std::string_view com_id);

}  // namespace Editor
