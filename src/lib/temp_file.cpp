#include "lib/temp_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "lib/random_text.h"

namespace Lib {

namespace {

constexpr int kAttempts = 10000;

std::unexpected<Error> FileError(const char* op, const std::string& path, int err) {
  return Fail(std::string(op) + " " + path + ": " + std::strerror(err));
}

// The system's temporary folder: TMPDIR when set, else /tmp.
std::filesystem::path TempFolder() {
  const char* dir = std::getenv("TMPDIR");
  return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

constexpr std::size_t kDigits = 10;

Result<std::string> RandomDigits() {
  std::string digits;
  while (digits.size() < kDigits) {
    auto bytes = GenerateRandomByte(kDigits);
    if (!bytes) return std::unexpected(bytes.error());
    for (unsigned char b : *bytes)
      if (b < 250 && digits.size() < kDigits) digits.push_back(static_cast<char>('0' + b % 10));
  }
  return digits;
}

// Opens a new file exclusively; the caller closes the descriptor.
Result<std::pair<std::string, int>> OpenNew(std::string_view prefix) {
  std::filesystem::path dir = TempFolder();
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    auto digits = RandomDigits();
    if (!digits) return std::unexpected(digits.error());
    std::string path = (dir / (std::string(prefix) + *digits)).string();
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) return std::pair{path, fd};
    if (errno != EEXIST) return FileError("open", path, errno);
  }
  return Fail("open " + (dir / std::string(prefix)).string() + "*: too many name collisions");
}

}  // namespace

Result<std::string> CreateTempFile(std::string_view prefix) {
  auto file = OpenNew(prefix);
  if (!file) return std::unexpected(file.error());
  auto& [path, fd] = *file;
  if (::close(fd) != 0) return FileError("close", path, errno);
  return path;
}

Result<std::string> WriteTempFile(std::string_view prefix, std::string_view bytes) {
  auto file = OpenNew(prefix);
  if (!file) return std::unexpected(file.error());
  auto& [path, fd] = *file;
  std::optional<int> write_error;
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      write_error = errno;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) return FileError("close", path, errno);
  if (write_error) return FileError("write", path, *write_error);
  return path;
}

}  // namespace Lib
