// The record stream shared by project and view code files: length-prefixed
// messages holding byte strings, integers and 32-byte digests, with the
// digest array's type definition written once before the first digest.
// Grammar: docs/formats/record-stream.md.
//
// A writer or reader belongs to one thread at a time. The reader never
// trusts a declared length: it is checked against the bytes left before
// anything is allocated, and every message must be consumed exactly.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <istream>
#include <memory>
#include <string>
#include <string_view>

#include "lib/result.h"

namespace Core {

inline constexpr std::size_t kDigestSize = 32;

// The two integer encodings.
void AppendUnsigned(std::string& out, std::uint64_t value);
void AppendSigned(std::string& out, std::int64_t value);

class RecordWriter {
 public:
  // Receives the stream's bytes in order; a failure ends the writing.
  using Sink = std::function<Lib::Status(std::string_view)>;
  explicit RecordWriter(Sink sink);

  Lib::Status PutBytes(std::string_view bytes);
  Lib::Status PutInt(std::int64_t value);
  // A 32-byte digest; the type definition goes before the first one.
  Lib::Status PutDigest(std::string_view digest);

 private:
  Lib::Status putMessage(std::string_view head, std::string_view tail = {});

  Sink sink_;
  bool type_defined_ = false;
};

class RecordReader {
 public:
  static Lib::Result<RecordReader> Open(const std::filesystem::path& path);
  static RecordReader FromBytes(std::string bytes);

  Lib::Result<std::string> Bytes();
  Lib::Result<std::int64_t> Int();
  // Expects the type definition first when none has been read yet.
  Lib::Result<std::string> Digest();

  // True when every byte of the stream has been read.
  bool AtEnd() const { return left_ == 0; }

  // Receives every byte read from now on, in order (prefixes included).
  using Tap = std::function<void(std::string_view)>;
  void SetTap(Tap tap) { tap_ = std::move(tap); }

 private:
  RecordReader(std::unique_ptr<std::istream> in, std::uint64_t size);
  Lib::Result<std::string> nextMessage();

  std::unique_ptr<std::istream> in_;
  std::uint64_t left_;
  std::int64_t digest_type_ = 0;  // 0 until the type definition is read
  Tap tap_;
};

}  // namespace Core
