#include "editor/push_log.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>

#include "lib/sql_text.h"
#include "lib/sqlite_statement.h"

namespace Editor {

namespace {

constexpr const char* kNoEntry = "没有这条更新记录";
constexpr const char* kNotKept = "这次更新之前的数据过大，没有保存，无法恢复";

std::string Sheet(const std::string& key) { return "main." + Lib::QuoteIdentifier(key); }
std::string Copy(std::int64_t id) { return "pushlog.\"copy_" + std::to_string(id) + "\""; }

// The one integer a query answers; none when it fails (e.g. no such table).
std::optional<std::int64_t> QueryInteger(sqlite3* db, const std::string& sql, const std::string& bound = {}) {
  auto stmt = Lib::Statement::Prepare(db, sql);
  if (!stmt) return std::nullopt;
  if (!bound.empty() && !stmt->Bind(1, bound)) return std::nullopt;
  auto row = stmt->Step();
  if (!row || !*row) return std::nullopt;
  return sqlite3_column_int64(stmt->get(), 0);
}

std::int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Whether the sheet's rows differ from the copy of its earlier rows.
bool DiffersFromCopy(sqlite3* db, const std::string& key, std::int64_t id) {
  auto differs =
      QueryInteger(db, "SELECT EXISTS (SELECT * FROM " + Sheet(key) + " EXCEPT SELECT * FROM " + Copy(id) +
                           ") OR EXISTS (SELECT * FROM " + Copy(id) + " EXCEPT SELECT * FROM " + Sheet(key) + ")");
  return !differs || *differs != 0;
}

}  // namespace

// What was kept of one sheet before an update.
struct PushLog::Pending {
  std::string sheet;
  std::int64_t id = 0;
  std::int64_t rows_before = 0;
  bool copied = false;
  bool restorable = true;
};

PushLog::PushLog(std::shared_ptr<EditorSQL> store, std::int64_t max_bytes)
    : store_(std::move(store)), max_bytes_(max_bytes) {}

void PushLog::SetSize(std::size_t entries_per_sheet) {
  std::lock_guard lock(mutex_);
  size_ = std::clamp<std::size_t>(entries_per_sheet, 1, kPushLogMaxSize);
  trimLocked();
}

std::size_t PushLog::Size() const {
  std::lock_guard lock(mutex_);
  return size_;
}

std::vector<PushLogEntry> PushLog::Entries() const {
  std::lock_guard lock(mutex_);
  return {entries_.rbegin(), entries_.rend()};
}

std::int64_t PushLog::CopiedBytes() const {
  std::lock_guard lock(mutex_);
  return copiedBytesLocked();
}

Lib::Status PushLog::Run(const std::vector<std::string>& sheets, bool replace, const std::string& source,
                         const std::function<Lib::Status()>& update) {
  std::lock_guard lock(mutex_);
  return runLocked(sheets, replace, source, update);
}

Lib::Status PushLog::attachLocked() {
  if (attached_) return {};
  auto db = store_->Lock();
  // Full auto-vacuum: pages of dropped copies go back at once.
  auto attached = Lib::Exec(db, "ATTACH DATABASE ':memory:' AS pushlog; PRAGMA pushlog.auto_vacuum = FULL");
  if (!attached) return attached;
  attached_ = true;
  return {};
}

Lib::Status PushLog::runLocked(const std::vector<std::string>& sheets, bool replace, const std::string& source,
                               const std::function<Lib::Status()>& update) {
  if (auto attached = attachLocked(); !attached) return attached;
  std::vector<Pending> pending;
  {
    auto db = store_->Lock();
    for (const auto& sheet : sheets) {
      auto rows = QueryInteger(db, "SELECT count(*) FROM " + Sheet(sheet));
      if (!rows) continue;  // no such sheet: the update fails on it, nothing to keep
      Pending kept{sheet, next_id_++, *rows};
      if (replace) {
        auto bytes = QueryInteger(db, "SELECT total(pgsize) FROM dbstat('main') WHERE name = ?1", sheet);
        kept.restorable = bytes && *bytes <= max_bytes_;
        kept.copied = kept.restorable && Lib::Exec(db, "CREATE TABLE " + Copy(kept.id) + " AS SELECT * FROM " +
                                                           Sheet(sheet) + " ORDER BY rowid")
                                             .has_value();
        kept.restorable = kept.copied;
      }
      pending.push_back(std::move(kept));
    }
  }

  Lib::Status result = update();

  const std::int64_t now = NowMs();
  {
    auto db = store_->Lock();
    for (auto& kept : pending) {
      auto rows_after = QueryInteger(db, "SELECT count(*) FROM " + Sheet(kept.sheet));
      // A failed update may still have changed some sheets (a workbook
      // upload commits sheet by sheet): those are logged, the others not.
      bool changed = rows_after && (result || *rows_after != kept.rows_before ||
                                    (replace && kept.copied && DiffersFromCopy(db, kept.sheet, kept.id)));
      if (!changed) {
        if (kept.copied) (void)Lib::Exec(db, "DROP TABLE IF EXISTS " + Copy(kept.id));
        continue;
      }
      entries_.push_back({kept.id, kept.sheet, now, source, replace, kept.rows_before, *rows_after, kept.restorable});
    }
  }
  trimLocked();
  return result;
}

Lib::Result<std::string> PushLog::RestoreBefore(std::int64_t id, const std::string& source) {
  std::lock_guard lock(mutex_);
  auto at = std::ranges::find(entries_, id, &PushLogEntry::id);
  if (at == entries_.end()) return Lib::Fail(kNoEntry);
  if (!at->restorable) return Lib::Fail(kNotKept);
  const std::string sheet = at->sheet;
  const std::int64_t keep_rows = at->rows_before;
  // The rows before the entry are the first rows of the copy taken by the
  // first replacing update from it on, or of the sheet itself when every
  // update since appended.
  std::optional<std::int64_t> copy;
  for (auto it = at; it != entries_.end(); ++it)
    if (it->sheet == sheet && it->replace) {
      copy = it->id;
      break;
    }
  auto restore = [&]() -> Lib::Status {
    auto db = store_->Lock();
    if (auto begun = Lib::Exec(db, "BEGIN"); !begun) return begun;
    const std::string limit = " ORDER BY rowid LIMIT " + std::to_string(keep_rows);
    Lib::Status done = copy ? Lib::Exec(db, "DELETE FROM " + Sheet(sheet) + "; INSERT INTO " + Sheet(sheet) +
                                                " SELECT * FROM " + Copy(*copy) + limit)
                            : Lib::Exec(db, "DELETE FROM " + Sheet(sheet) + " WHERE rowid NOT IN (SELECT rowid FROM " +
                                                Sheet(sheet) + limit + ")");
    if (done) done = Lib::Exec(db, "COMMIT");
    if (!done) {
      (void)Lib::Exec(db, "ROLLBACK");
      return done;
    }
    store_->UpdateTimes.Mark(sheet);  // a restore is an update: its stale marks clear
    return done;
  };
  if (auto restored = runLocked({sheet}, /*replace=*/true, source, restore); !restored)
    return std::unexpected(restored.error());
  return sheet;
}

void PushLog::Clear() {
  std::lock_guard lock(mutex_);
  if (attached_) {
    auto db = store_->Lock();
    for (const auto& entry : entries_)
      if (entry.replace) (void)Lib::Exec(db, "DROP TABLE IF EXISTS " + Copy(entry.id));
  }
  entries_.clear();
}

void PushLog::dropThroughLocked(const std::string& sheet, std::int64_t id) {
  auto db = store_->Lock();
  std::erase_if(entries_, [&](const PushLogEntry& entry) {
    if (entry.sheet != sheet || entry.id > id) return false;
    if (entry.replace) (void)Lib::Exec(db, "DROP TABLE IF EXISTS " + Copy(entry.id));
    return true;
  });
}

void PushLog::trimLocked() {
  // Per sheet: the oldest beyond the size go.
  std::map<std::string, std::size_t> seen;
  std::vector<std::pair<std::string, std::int64_t>> cut;
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
    if (++seen[it->sheet] == size_ + 1) cut.emplace_back(it->sheet, it->id);
  // An entry without its earlier rows ends the way back for its sheet.
  for (const auto& entry : entries_)
    if (!entry.restorable) cut.emplace_back(entry.sheet, entry.id - 1);
  for (const auto& [sheet, id] : cut) dropThroughLocked(sheet, id);
  // In bytes: the oldest copies go first, with the entries before them; the
  // last copy left is dropped alone, and its entry can no longer be undone.
  while (copiedBytesLocked() > max_bytes_) {
    auto oldest = std::ranges::find_if(entries_, [](const PushLogEntry& e) { return e.replace && e.restorable; });
    if (oldest == entries_.end()) break;
    bool last = std::none_of(std::next(oldest), entries_.end(),
                             [](const PushLogEntry& e) { return e.replace && e.restorable; });
    if (!last) {
      dropThroughLocked(oldest->sheet, oldest->id);
      continue;
    }
    {
      auto db = store_->Lock();
      (void)Lib::Exec(db, "DROP TABLE IF EXISTS " + Copy(oldest->id));
    }
    oldest->restorable = false;
    dropThroughLocked(oldest->sheet, oldest->id - 1);
  }
}

std::int64_t PushLog::copiedBytesLocked() const {
  if (!attached_) return 0;
  auto db = store_->Lock();
  auto pages = QueryInteger(db, "PRAGMA pushlog.page_count");
  auto page_size = QueryInteger(db, "PRAGMA pushlog.page_size");
  return pages && page_size ? *pages * *page_size : 0;
}

}  // namespace Editor
