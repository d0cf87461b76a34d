/*
 * Reads and writes rows of the MEDIA table by view and component id through prepared statements
 * with bound parameters. Each function holds the store's lock from preparing its statement until
 * it returns.
 */
#include "editor/media_rows.h"

#include <mutex>

#include "lib/sqlite_statement.h"

namespace Editor {

Lib::Status PutMedia(EditorSQL& store, std::string_view view_id, std::string_view com_id, std::string_view name,
                     std::string_view data) {
  auto db = store.Lock();
  auto insert =
      Lib::Statement::Prepare(db, "INSERT OR REPLACE INTO MEDIA (ViewID, ComID, Name, Data) VALUES (?, ?, ?, ?)");
  if (!insert) return std::unexpected(insert.error());
  // Parameters 1 to 3 take the view id, component id and name; parameter 4 takes the file's bytes
  // below.
  const std::string_view texts[] = {view_id, com_id, name};
  for (int i = 0; i < 3; ++i)
    if (auto bound = insert->Bind(i + 1, texts[i]); !bound) return bound;
  // The file's bytes go in as a blob: they need not be text at all.
  if (sqlite3_bind_blob64(insert->get(), 4, data.data(), data.size(), SQLITE_TRANSIENT) != SQLITE_OK)
    return Lib::Fail(sqlite3_errmsg(db));
  // One step runs the insert, and Finish then finalizes the statement and reports its own error,
  // if any.
  auto done = insert->Step();
  if (!done) return std::unexpected(done.error());
  return insert->Finish();
}

Lib::Result<std::optional<MediaRow>> GetMedia(EditorSQL& store, std::string_view view_id, std::string_view com_id) {
  auto db = store.Lock();
  // Only the first matching row is read, whatever the table holds.
  auto select = Lib::Statement::Prepare(db, "SELECT Name, Data FROM MEDIA WHERE ViewID = ? AND ComID = ? LIMIT 1");
  if (!select) return std::unexpected(select.error());
  if (auto bound = select->Bind(1, view_id); !bound) return std::unexpected(bound.error());
  if (auto bound = select->Bind(2, com_id); !bound) return std::unexpected(bound.error());
  // A failed step is reported as such: finalizing after it only repeats
  // the same error.
  auto row = select->Step();
  if (!row) return Lib::IoFailure(row.error().text);
  std::optional<MediaRow> found;
  // No matching row leaves the result empty, which is a success rather than an error; Data comes
  // back through Text.
  if (*row) found = MediaRow{select->Text(0), select->Text(1)};
  if (auto closed = select->Finish(); !closed) return Lib::IoFailure(closed.error().text);
  return found;
}

}  // namespace Editor
