// The designer's file dialogs and stored media: pick a file, pick and store
// a medium, choose a save path, store a view snapshot, and open a stored
// file with its default application. Failures are values in each result.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/operation_answers.h"
#include "editor/media_rows.h"
#include "lib/file_io.h"
#include "lib/media_type.h"
#include "lib/private_temp_folder.h"

namespace app {

namespace {

constexpr const char* kNotChosen = "没有选择文件";

// The last path element (after the last slash or backslash).
std::string BaseName(const std::string& path) {
  auto at = path.find_last_of("/\\");
  return at == std::string::npos ? path : path.substr(at + 1);
}

// The open dialog's path; a cancel is an error too.
Lib::Result<std::string> AskOpenPath(Platform::ShellRuntime* ctx, const std::string& display_name,
                                     const std::string& pattern) {
  if (ctx == nullptr) return Lib::NotReady(kNoStore);
  Platform::FileDialogOptions options;
  options.title = "选择文件";
  options.filters = {{display_name, pattern}};
  auto path = ctx->OpenFileDialog(options);
  if (!path) return std::unexpected(path.error());
  if (path->empty()) return Lib::Refused(kNotChosen);
  return path;
}

// One byte from one piece of "[137,80,...]": a decimal integer (not a
// number counts as 0) reduced into 0..255, so -1 is 255.
char DecodeByte(std::string_view piece) {
  std::string_view digits = piece;
  if (digits.starts_with('+')) digits.remove_prefix(1);  // from_chars takes "-" but not "+"
  long long value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  const bool number = !digits.empty() && !(piece.starts_with('+') && digits.starts_with('-')) && error == std::errc() &&
                      end == digits.data() + digits.size();
  if (!number) value = 0;
  return static_cast<char>(static_cast<unsigned char>(((value % 256) + 256) % 256));
}

std::string DecodeBytes(std::string_view text) {
  while (!text.empty() && (text.front() == '[' || text.front() == ']')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == '[' || text.back() == ']')) text.remove_suffix(1);
  std::string bytes;
  std::size_t start = 0;
  while (true) {
    auto comma = text.find(',', start);
    bytes.push_back(DecodeByte(text.substr(start, comma == std::string_view::npos ? comma : comma - start)));
    if (comma == std::string_view::npos) return bytes;
    start = comma + 1;
  }
}

std::string MediaName(const std::string& viewid, const std::string& comid, const std::string& tail) {
  return viewid + "QOV" + (comid.empty() ? "-" : comid) + "." + tail;
}

// Writes the copy that OpenFile hands to another application; the file's
// name is only ever a plain name inside our private folder.
Lib::Result<std::string> WriteOpenCopy(const std::string& stored_name, const std::string& data) {
  const std::string name = BaseName(stored_name);
  if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string::npos)
    return Lib::Fail("无效的文件名");
  auto folder = Lib::PrivateTempFolder();
  if (!folder) return std::unexpected(folder.error());
  const std::filesystem::path path = *folder / name;
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return Lib::Fail("open " + path.string() + ": " + std::strerror(errno));
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      std::string error = "write " + path.string() + ": " + std::strerror(errno);
      ::close(fd);
      return Lib::Fail(std::move(error));
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) return Lib::Fail("close " + path.string() + ": " + std::strerror(errno));
  return path.string();
}

}  // namespace

Lib::Result<std::string> App::SelectFileDialog(const std::string& pattern) {
  // The filter lists only the pattern's files, whatever its name mentions.
  std::string display_name = pattern.find("QOVE") != std::string::npos   ? "编辑视图(*.QOVE);编码视图(*.QOVC)"
                             : pattern.find("QOVC") != std::string::npos ? "编码视图(*.QOVC)"
                                                                         : pattern;
  return AskOpenPath(ctx_, display_name, pattern);
}

Lib::Result<std::string> App::OpenFileDialog(const std::string& pattern, const std::string& viewid,
                                             const std::string& comid, bool usename) {
  auto path = AskOpenPath(ctx_, pattern, pattern);
  if (!path) return path;
  auto data = Lib::ReadWholeFile(*path);
  if (!data) return std::unexpected(data.error());
  if (!memsql_) return Lib::NotReady(kNoStore);
  const std::string name = BaseName(*path);
  // Always the editor store: media are picked while designing.
  if (auto stored = Editor::PutMedia(*memsql_, viewid, comid, name, *data); !stored)
    return std::unexpected(stored.error());
  if (usename) return MediaName(viewid, comid, name);
  auto type = Lib::GetMIMEType(name);
  return MediaName(viewid, comid, type ? *type : std::string());
}

Lib::Result<std::string> App::RequestSavePath(const std::string& path, const std::string& pattern) {
  auto dot = pattern.find('.');
  std::string suffix;
  if (dot != std::string::npos) suffix = pattern.substr(dot + 1, pattern.find('.', dot + 1) - dot - 1);
  std::string chosen = path;
  if (chosen.empty()) {
    if (ctx_ == nullptr) return Lib::NotReady(kNoStore);
    Platform::FileDialogOptions options;
    options.title = "保存文件";
    options.filters = {{(suffix == "QOVC" ? "编码视图(" : "编辑视图(") + pattern + ")", pattern}};
    auto answer = ctx_->SaveFileDialog(options);
    if (!answer) return std::unexpected(answer.error());
    if (answer->empty()) return Lib::Refused(kNotChosen);
    chosen = *answer;
  }
  if (dot == std::string::npos || BaseName(chosen).find('.') != std::string::npos) return chosen;
  return chosen + "." + suffix;
}

Lib::Result<std::string> App::AppUIWriteFile(const std::string& viewid, const std::string& comid,
                                             const std::string& bytes) {
  if (!memsql_) return Lib::NotReady(kNoStore);
  if (auto stored = Editor::PutMedia(*memsql_, viewid, comid, comid + ".png", DecodeBytes(bytes)); !stored)
    return std::unexpected(stored.error());
  return viewid + "QOV" + comid + ".png";
}

Lib::Status App::OpenFile(const std::string& viewid, const std::string& comid) {
  auto store = StoreForMode();
  if (!store) return Lib::NotReady(kNoStore);
  auto row = Editor::GetMedia(*store, viewid, comid);
  if (!row && row.error().Is(Lib::ErrorKind::Io)) return Lib::IoFailure("无法读取数据:" + row.error().text);
  if (!row) return std::unexpected(row.error());
  if (!row->has_value()) return Lib::NotFound("查询不到数据");
  auto copy = WriteOpenCopy((*row)->Name, (*row)->Data);
  if (!copy) return Lib::IoFailure("写入失败：" + copy.error().text);
  if (ctx_ == nullptr) return Lib::NotReady(std::string("打开失败：") + kNoStore);
  if (auto opened = ctx_->OpenWithDefaultApplication(*copy); !opened)
    return Lib::Fail("打开失败：" + opened.error().text);
  return {};
}

}  // namespace app
