#include "lib/leftover_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>

#include "lib/db_backup.h"
#include "lib/random_text.h"
#include "lib/temp_folder.h"

namespace Lib {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kNotePrefix = "note-";
constexpr std::string_view kSaveMark = ".tmp-";
constexpr std::size_t kSaveSuffixSize = 10;
constexpr std::size_t kLongestNote = 16 << 10;

fs::path PendingFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && *state == '/') return fs::path(state) / "dalvero" / "pending";
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home == '/') return fs::path(home) / ".local" / "state" / "dalvero" / "pending";
  return {};
}

bool OursAndRegular(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::getuid();
}

bool AllOf(std::string_view text, bool (*allowed)(char)) {
  return !text.empty() && std::all_of(text.begin(), text.end(), allowed);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSaveSuffixChar(char c) { return IsDigit(c) || (c >= 'A' && c <= 'Z'); }

// "QOV-" and digits, as earlier versions named their database images.
bool IsOldDatabaseImage(std::string_view name) {
  const std::string_view prefix = kTempDatabasePrefix;
  return name.starts_with(prefix) && AllOf(name.substr(prefix.size()), IsDigit);
}

// "<target>.tmp-" and ten characters of the save's random suffix.
bool IsSaveTemporary(const fs::path& path) {
  const std::string name = path.filename().string();
  if (name.size() <= kSaveMark.size() + kSaveSuffixSize) return false;
  const std::string_view tail = std::string_view(name).substr(name.size() - kSaveMark.size() - kSaveSuffixSize);
  return tail.starts_with(kSaveMark) && AllOf(tail.substr(kSaveMark.size()), IsSaveSuffixChar);
}

void RemoveQuietly(const fs::path& path) {
  std::error_code ignored;
  fs::remove(path, ignored);
}

// The path a note holds; empty while its writer is still writing it.
std::string ReadNote(int fd) {
  std::string text(kLongestNote, '\0');
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  text.resize(done);
  return text;
}

void SweepNotes() {
  const fs::path folder = PendingFolder();
  std::error_code ec;
  if (folder.empty() || !fs::is_directory(folder, ec)) return;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (!entry.path().filename().string().starts_with(kNotePrefix)) continue;
    const int fd = ::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    // A note its writer still holds belongs to a save in progress.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      const fs::path file = ReadNote(fd);
      if (!file.empty()) {
        if (file.is_absolute() && IsSaveTemporary(file) && OursAndRegular(file)) RemoveQuietly(file);
        RemoveQuietly(entry.path());
      }
    }
    ::close(fd);
  }
}

void SweepOldDatabaseImages() {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(TempFolder(), ec))
    if (IsOldDatabaseImage(entry.path().filename().string()) && OursAndRegular(entry.path()))
      RemoveQuietly(entry.path());
}

}  // namespace

PendingNote PendingNote::For(const fs::path& file) {
  PendingNote note;
  const fs::path folder = PendingFolder();
  std::error_code ec;
  if (folder.empty()) return note;
  fs::create_directories(folder, ec);
  const std::string path = fs::absolute(file, ec).string();
  if (ec || path.size() > kLongestNote) return note;
  const fs::path name = folder / (std::string(kNotePrefix) + GenerateRandomStringN(16));
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return note;
  note.note_ = name;
  note.fd_ = fd;
  // Locked before anything is written: a sweep skips an empty note.
  if (::flock(fd, LOCK_EX) != 0 || ::write(fd, path.data(), path.size()) != static_cast<ssize_t>(path.size()))
    RemoveQuietly(name);
  return note;
}

PendingNote::PendingNote(PendingNote&& other) noexcept : note_(std::move(other.note_)), fd_(other.fd_) {
  other.note_.clear();
  other.fd_ = -1;
}

PendingNote::~PendingNote() {
  if (fd_ < 0) return;
  RemoveQuietly(note_);
  ::close(fd_);
}

void RemoveLeftoverFiles() {
  SweepOldDatabaseImages();
  SweepNotes();
}

}  // namespace Lib
