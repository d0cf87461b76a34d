// Rows of a store's MEDIA table: one stored file per view and component.
// Each call takes the store's lock itself and holds it until its statement
// is finalized; call without the lock. Ids and names are bound parameters,
// so any text (quotes included) is matched and stored literally.
#pragma once

#include <expected>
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

// Where reading a row failed; callers word each case differently.
struct MediaReadError {
  enum class Step { Select, Read, Close } step;
  std::string text;
  bool row_read = false;  // for Close: whether a row had been read
};

// Stores a file for (view, component), replacing the row they had.
Lib::Status PutMedia(EditorSQL& store, std::string_view view_id, std::string_view com_id, std::string_view name,
                     std::string_view data);

// The row of (view, component), or none.
std::expected<std::optional<MediaRow>, MediaReadError> GetMedia(EditorSQL& store, std::string_view view_id,
                                                                std::string_view com_id);

}  // namespace Editor
