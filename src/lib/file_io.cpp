#include "lib/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <system_error>

#include "lib/fill_string.h"
#include "lib/random_text.h"

namespace Lib {

std::string ErrnoText(std::string_view op, const std::filesystem::path& path) {
  return std::string(op) + " " + path.string() + ": " + std::strerror(errno);
}

Result<std::string> ReadWholeFile(const std::filesystem::path& path, std::uint64_t limit) {
  // Non-blocking, so that opening a FIFO does not wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return Fail(ErrnoText("open", path));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0) return Fail(ErrnoText("stat", path));
  if (!S_ISREG(info.st_mode)) return Fail("read " + path.string() + ": not a regular file");
  const auto size = static_cast<std::uint64_t>(info.st_size);
  if (size > limit) return Fail("read " + path.string() + ": larger than " + std::to_string(limit) + " bytes");
  std::string data;
  bool read = false;
  int read_errno = 0;
  try {
    data = FillString(size, [&](char* p, std::size_t n) {
      std::size_t done = 0;
      while (done < n) {
        const ssize_t got = ::read(fd, p + done, n - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) read_errno = errno;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
      }
      read = done == n;
      return done;
    });
  } catch (const std::bad_alloc&) {
    return Fail("read " + path.string() + ": out of memory");
  }
  if (read_errno != 0) {
    errno = read_errno;
    return Fail(ErrnoText("read", path));
  }
  if (!read) return Fail("read " + path.string() + ": the file became shorter");
  return data;
}

ReplacingFile::ReplacingFile(std::filesystem::path target, std::filesystem::path temp, PendingNote note,
                             std::FILE* file)
    : target_(std::move(target)), temp_(std::move(temp)), note_(std::move(note)), file_(file) {}

ReplacingFile::ReplacingFile(ReplacingFile&& other) noexcept
    : target_(std::move(other.target_)),
      temp_(std::move(other.temp_)),
      note_(std::move(other.note_)),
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
  PendingNote note = PendingNote::For(temp);
  std::FILE* file = std::fopen(temp.c_str(), "wbx");
  if (file == nullptr) return Fail(ErrnoText("create", temp));
  return ReplacingFile(target, std::move(temp), std::move(note), file);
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
