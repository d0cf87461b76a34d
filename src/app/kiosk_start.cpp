#include "app/kiosk_start.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "lib/file_io.h"
#include "lib/user_folders.h"

namespace app {

namespace {
constexpr std::size_t kLongestPassword = 4096;
constexpr std::uint64_t kLongestPageFile = 64 << 10;
}  // namespace

Lib::Result<std::string> ReadPasswordFile(const std::filesystem::path& path) {
  const std::string name = "password file " + path.string();
  // Opened once and checked through the descriptor: no swap between check and read.
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ELOOP) return Lib::Fail(name + ": is a symbolic link; give the file itself");
    return Lib::Fail(name + ": " + std::strerror(errno));
  }
  struct stat info {};
  std::string text;
  std::string problem;
  if (::fstat(fd, &info) != 0) {
    problem = std::strerror(errno);
  } else if (!S_ISREG(info.st_mode)) {
    problem = "not a regular file";
  } else if (info.st_uid != ::getuid()) {
    problem = "belongs to another user; it must be your own";
  } else if ((info.st_mode & 077) != 0) {
    problem = "others may read or change it; allow only its owner (chmod 600)";
  } else if (static_cast<std::uint64_t>(info.st_size) > kLongestPassword) {
    problem = "longer than " + std::to_string(kLongestPassword) + " bytes";
  } else {
    text.resize(static_cast<std::size_t>(info.st_size));
    std::size_t got = 0;
    while (got < text.size()) {
      ssize_t n = ::read(fd, text.data() + got, text.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    text.resize(got);
  }
  ::close(fd);
  if (!problem.empty()) return Lib::Fail(name + ": " + problem);
  if (text.ends_with('\n')) text.pop_back();
  if (text.ends_with('\r')) text.pop_back();
  return text;
}

Lib::Result<std::filesystem::path> KioskPageFile() {
  auto folder = Lib::UserFolder(Lib::UserFolderKind::State);
  if (!folder) return std::unexpected(folder.error());
  return *folder / "kiosk-page.json";
}

Lib::Status RememberKioskPage(const std::filesystem::path& file, const std::string& view, const std::string& page) {
  if (auto made = Lib::CreateUserFolder(file.parent_path()); !made) return made;
  auto out = Lib::ReplacingFile::Create(file);
  if (!out) return std::unexpected(out.error());
  if (auto written = out->Write(nlohmann::json{{"File", view}, {"Page", page}}.dump()); !written) return written;
  return out->Commit();
}

std::string RecalledKioskPage(const std::filesystem::path& file, const std::string& view) {
  auto text = Lib::ReadWholeFile(file, kLongestPageFile);
  if (!text) return {};
  auto saved = nlohmann::json::parse(*text, nullptr, false);
  auto text_of = [&](const char* key) {
    auto at = saved.is_object() ? saved.find(key) : saved.end();
    return at != saved.end() && at->is_string() ? at->get<std::string>() : std::string();
  };
  return text_of("File") == view ? text_of("Page") : std::string();
}

}  // namespace app
