#include "lib/file_io.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <new>
#include <system_error>

#include "lib/fill_string.h"
#include "lib/random_text.h"

namespace Lib {

std::string ErrnoText(std::string_view op, const std::filesystem::path& path) {
  return std::string(op) + " " + path.string() + ": " + std::strerror(errno);
}

Result<std::string> ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(ErrnoText("open", path));
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return Fail("stat " + path.string() + ": " + ec.message());
  std::string data;
  bool read = false;
  try {
    data = FillString(size, [&](char* p, std::size_t n) {
      read = in.read(p, static_cast<std::streamsize>(n)) && in.gcount() == static_cast<std::streamsize>(n);
      return n;
    });
  } catch (const std::bad_alloc&) {
    return Fail("read " + path.string() + ": out of memory");
  }
  if (!read) return Fail(ErrnoText("read", path));
  return data;
}

ReplacingFile::ReplacingFile(std::filesystem::path target, std::filesystem::path temp, std::FILE* file)
    : target_(std::move(target)), temp_(std::move(temp)), file_(file) {}

ReplacingFile::ReplacingFile(ReplacingFile&& other) noexcept
    : target_(std::move(other.target_)),
      temp_(std::move(other.temp_)),
      file_(other.file_),
      committed_(other.committed_) {
  other.file_ = nullptr;
  other.committed_ = true;  // nothing left for the moved-from object to remove
}

ReplacingFile::~ReplacingFile() { discard(); }

Result<ReplacingFile> ReplacingFile::Create(const std::filesystem::path& target) {
  // Same folder as the target, so the final rename stays on one file system.
  std::filesystem::path temp = target;
  temp += ".tmp-" + GenerateRandomStringN(10);
  std::FILE* file = std::fopen(temp.c_str(), "wbx");
  if (file == nullptr) return Fail(ErrnoText("create", temp));
  return ReplacingFile(target, std::move(temp), file);
}

Status ReplacingFile::Write(std::string_view bytes) {
  if (file_ == nullptr) return Fail("write " + temp_.string() + ": file is closed");
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size())
    return Fail(ErrnoText("write", temp_));
  return {};
}

Status ReplacingFile::Commit() {
  if (file_ == nullptr) return Fail("write " + temp_.string() + ": file is closed");
  const bool flushed = std::fflush(file_) == 0 && ::fsync(::fileno(file_)) == 0;
  const int flush_errno = errno;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (!flushed || !closed) {
    if (!flushed) errno = flush_errno;
    return Fail(ErrnoText("write", temp_));
  }
  std::error_code ec;
  std::filesystem::rename(temp_, target_, ec);
  if (ec) return Fail("rename " + temp_.string() + " to " + target_.string() + ": " + ec.message());
  committed_ = true;
  return {};
}

void ReplacingFile::discard() {
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (!committed_) {
    std::error_code ignored;
    std::filesystem::remove(temp_, ignored);
    committed_ = true;
  }
}

}  // namespace Lib
