// The display store's log of sheet updates: the last updates of every sheet
// (pushes, console uploads, restores) with their time, their source and
// their row counts, and what the sheet held before them, so that a sheet
// can be put back as it was before any logged update.
//
// Rows a sheet held before a replacing update are copied into an in-memory
// database attached to the store's connection as "pushlog". It is not part
// of the store's image, so saved files never carry the log. Before an
// appending update only the row count is kept: appends add rows at the end,
// so an earlier state is a prefix of the later one, up to the next
// replacing update, whose copy holds it.
//
// The log is bounded twice: at most Size() entries per sheet, and at most
// `max_bytes` of copied rows in all (the oldest go first). A replacing
// update whose earlier rows alone pass the byte bound is logged without
// them and cannot be undone; the entries of that sheet before it go.
//
// Thread-safety: every member takes the log's own lock and, inside it, the
// store's lock (never the other way round). Updates run through Run one at a
// time, so what is copied before an update is what that update changed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "editor/editor_sql.h"
#include "lib/result.h"

namespace Editor {

inline constexpr std::size_t kPushLogDefaultSize = 20;
inline constexpr std::size_t kPushLogMaxSize = 1000;
inline constexpr std::int64_t kPushLogDefaultBytes = std::int64_t{64} << 20;

struct PushLogEntry {
  std::int64_t id = 0;       // rising with every logged update
  std::string sheet;         // sheet key
  std::int64_t time_ms = 0;  // wall clock, milliseconds since 1970
  std::string source;
  bool replace = false;
  std::int64_t rows_before = 0;
  std::int64_t rows_after = 0;
  bool restorable = true;  // false: the rows before were too large to keep
};

class PushLog {
 public:
  explicit PushLog(std::shared_ptr<EditorSQL> store, std::int64_t max_bytes = kPushLogDefaultBytes);
  PushLog(const PushLog&) = delete;
  PushLog& operator=(const PushLog&) = delete;

  // Entries kept per sheet, 1 to kPushLogMaxSize; older ones go at once.
  void SetSize(std::size_t entries_per_sheet);
  std::size_t Size() const;

  // Runs `update`, which changes the rows of `sheets` (replacing them when
  // `replace`), and logs one entry for each sheet it changed. The update
  // takes the store's lock itself; its result is returned unchanged.
  Lib::Status Run(const std::vector<std::string>& sheets, bool replace, const std::string& source,
                  const std::function<Lib::Status()>& update);

  // Newest first.
  std::vector<PushLogEntry> Entries() const;

  // Puts the sheet of entry `id` back as it was before that update, in one
  // transaction; the restore is logged as a replacing update by `source`.
  // Returns the sheet key.
  Lib::Result<std::string> RestoreBefore(std::int64_t id, const std::string& source);

  // Forgets every entry and copy (another view was opened).
  void Clear();

  // Bytes the copies take now.
  std::int64_t CopiedBytes() const;

 private:
  struct Pending;
  Lib::Status runLocked(const std::vector<std::string>& sheets, bool replace, const std::string& source,
                        const std::function<Lib::Status()>& update);
  Lib::Status attachLocked();
  // Drops the entries of `sheet` up to `id`, with their copies.
  void dropThroughLocked(const std::string& sheet, std::int64_t id);
  void trimLocked();
  std::int64_t copiedBytesLocked() const;

  std::shared_ptr<EditorSQL> store_;
  const std::int64_t max_bytes_;
  mutable std::mutex mutex_;  // guards everything below; taken before the store's lock
  std::size_t size_ = kPushLogDefaultSize;
  std::int64_t next_id_ = 1;
  bool attached_ = false;
  std::vector<PushLogEntry> entries_;  // oldest first
};

}  // namespace Editor
