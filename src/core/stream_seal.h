// The seal of a protected file: HMAC-SHA-256, under a key only a reader of
// the whole file derives, over every byte of the record stream before the
// file's last byte string (the database record, which its own signature and
// digest cover). It is written as a digest record after that last record,
// where readers that predate it stop reading, so their copies still open
// sealed files; a file without a seal is read as before. With it, no byte
// of a file can change without the reader noticing.
// Belongs to one reader or writer at a time.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "core/record_stream.h"
#include "lib/result.h"

namespace Core {

// The reader's message for a file whose seal does not match.
inline constexpr const char* kDamagedFile = "文件已损坏";

class StreamSeal {
 public:
  // The stream's bytes, in order, until Close().
  void Add(std::string_view bytes) {
    if (open_) bytes_.append(bytes);
  }
  // Called before the last byte string is written or read.
  void Close() { open_ = false; }

  // Writes the seal after the last record.
  Lib::Status Put(RecordWriter& writer, std::string_view key) const;
  // Checks the seal after the last record, if the file has one.
  Lib::Status Check(RecordReader& reader, std::string_view key) const;

 private:
  std::string bytes_;
  bool open_ = true;
};

// Writes a protected file through `write`, which ends with StreamSeal::Put.
// The target is replaced only when all of it has been written; on any
// failure it keeps its old content.
using WriteSealedRecords = std::function<Lib::Status(RecordWriter&, StreamSeal&)>;
Lib::Status WriteSealedFile(const std::filesystem::path& target, const WriteSealedRecords& write);

}  // namespace Core
