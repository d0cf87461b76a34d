#include "lib/db_backup.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>

#include "lib/fill_string.h"
#include "lib/random_text.h"
#include "lib/sqlite_statement.h"

namespace Lib {

namespace {

// Closes a connection on every way out of the scope.
struct Connection {
  sqlite3* db = nullptr;
  ~Connection() { sqlite3_close_v2(db); }
};

// A name no other backup of this process uses at the same time: named
// in-memory databases are shared by every connection of the process.
std::string MemoryDatabaseUri() {
  static std::atomic<unsigned long> next{0};
  return "file:/dalvero-image-" + std::to_string(next++) + "-" + GenerateRandomStringN(12) + "?vfs=memdb";
}

constexpr sqlite3_int64 kReadPiece = sqlite3_int64{1} << 30;

Result<sqlite3_int64> PageSize(sqlite3* db) {
  auto pragma = Statement::Prepare(db, "PRAGMA main.page_size");
  if (!pragma) return std::unexpected(pragma.error());
  auto row = pragma->Step();
  if (!row) return std::unexpected(row.error());
  return *row ? sqlite3_column_int64(pragma->get(), 0) : 0;
}

}  // namespace

Result<DatabaseImage> BackupDatabase(sqlite3* db) {
  const std::string uri = MemoryDatabaseUri();
  // The named database lives as long as a connection holds it; this one
  // keeps it until the image has been read.
  Connection holder;
  if (sqlite3_open_v2(uri.c_str(), &holder.db, kStoreOpenFlags, nullptr) != SQLITE_OK)
    return Fail(sqlite3_errmsg(holder.db));
  // One pass writes the vacuumed pages, with no free pages in the image.
  auto vacuum = Statement::Prepare(db, "VACUUM INTO ?1");
  if (!vacuum) return std::unexpected(vacuum.error());
  if (auto bound = vacuum->Bind(1, uri); !bound) return std::unexpected(bound.error());
  if (auto done = vacuum->Step(); !done) return std::unexpected(done.error());
  if (auto finished = vacuum->Finish(); !finished) return std::unexpected(finished.error());
  // The in-memory file read in large pieces: sqlite3_serialize copies it page
  // by page through the pager, at twice the cost.
  sqlite3_file* file = nullptr;
  sqlite3_int64 size = 0;
  if (sqlite3_file_control(holder.db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || file == nullptr ||
      file->pMethods == nullptr || file->pMethods->xFileSize(file, &size) != SQLITE_OK || size <= 0)
    return Fail("database image: the copy did not reach memory");
  DatabaseImage image;
  image.data_.reset(static_cast<unsigned char*>(sqlite3_malloc64(static_cast<sqlite3_uint64>(size))));
  if (!image.data_) return Fail("database image: out of memory for " + std::to_string(size) + " bytes");
  AdviseHugePages(image.data_.get(), static_cast<std::size_t>(size));
  for (sqlite3_int64 done = 0; done < size;) {
    const int piece = static_cast<int>(std::min<sqlite3_int64>(size - done, kReadPiece));
    if (file->pMethods->xRead(file, image.data_.get() + done, piece, done) != SQLITE_OK)
      return Fail("database image: the in-memory copy cannot be read");
    done += piece;
  }
  image.size_ = size;
  return image;
}

Result<OpenedImage> OpenedImage::Open(std::string_view bytes) {
  sqlite3* db = nullptr;
  const int opened = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr);
  OpenedImage image;
  image.db_.reset(db);
  if (opened != SQLITE_OK) return Fail(sqlite3_errmsg(db));
  // Read-only and without a copy: SQLite reads the caller's bytes in place.
  auto* data = reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data()));
  const auto size = static_cast<sqlite3_int64>(bytes.size());
  if (sqlite3_deserialize(db, "main", data, size, size, SQLITE_DESERIALIZE_READONLY) != SQLITE_OK)
    return Fail(sqlite3_errmsg(db));
  return image;
}

Status RestoreDatabase(const OpenedImage& image, sqlite3* dest) {
  // SQLite cannot change the page size of an in-memory database that holds
  // tables, and would only say "attempt to write a readonly database".
  auto image_page = PageSize(image.db());
  if (!image_page) return std::unexpected(image_page.error());
  auto dest_page = PageSize(dest);
  if (!dest_page) return std::unexpected(dest_page.error());
  if (*image_page != *dest_page)
    return Fail("database image: pages of " + std::to_string(*image_page) + " bytes, the store's are " +
                std::to_string(*dest_page) + " bytes");
  // All pages in one step; an error of the step is reported by the finish.
  sqlite3_backup* backup = sqlite3_backup_init(dest, "main", image.db(), "main");
  if (backup == nullptr) return Fail(sqlite3_errmsg(dest));
  sqlite3_backup_step(backup, -1);
  if (sqlite3_backup_finish(backup) != SQLITE_OK) return Fail(sqlite3_errmsg(dest));
  return {};
}

}  // namespace Lib
