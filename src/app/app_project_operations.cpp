// Project and view code files: save, open and start projects; export a
// view code file, read its information, import it for display and save it
// again. The stores' backups are database images in the clear, so each is
// removed as soon as the protected file has been written from it.
#include <filesystem>
#include <string>
#include <system_error>

#include "app/app.h"
#include "build_settings.h"
#include "core/view_code_file.h"

namespace app {

namespace {

constexpr const char* kNoStore = "数据库未初始化";
constexpr const char* kBadPath = "Error:文件路径有误";
constexpr const char* kBadSize = "Error:数据大小异常";

// An empty password means the build's default view-code password, so files
// exported without one open in every copy built with the same settings.
std::string ViewCodePassword(const std::string& password) {
  return password.empty() ? std::string(BuildSettings::kDefaultViewCodePassword) : password;
}

bool PathTooShort(const std::string& path) { return path.size() < 3; }

// Backs up `store`, hands the image's path to `write`, then removes the image.
template <class Write>
std::string WriteFromBackup(Editor::EditorSQL& store, Write write, const char* done) {
  auto image = store.Backup();
  if (!image) return "Error:" + image.error().text;
  Lib::Status written = write(std::filesystem::path(*image));
  std::error_code ignored;
  std::filesystem::remove(*image, ignored);
  if (!written) return "Error:" + written.error().text;
  return done;
}

}  // namespace

std::string App::RequestSaveProject(const std::string& path, const std::string& viewdata) {
  if (PathTooShort(path)) return kBadPath;
  if (viewdata.empty()) return kBadSize;
  if (!memsql_ || !key_) return std::string("Error:") + kNoStore;
  return WriteFromBackup(
      *memsql_, [&](const std::filesystem::path& image) { return key_->EncryptProjectData(path, image, viewdata); },
      "保存完成");
}

std::string App::ReqestOpenProjectData(const std::string& path) {
  if (!memsql_ || !key_) return std::string("Error:") + kNoStore;
  auto project = key_->DecryptProjectData(path);
  if (!project.Err.empty()) return "Error:" + project.Err;
  if (auto restored = memsql_->Restore(project.DbData); !restored) return "Error:" + restored.error().text;
  return project.ViewData;
}

std::string App::ReqestNewProject() {
  if (!memsql_) return kNoStore;
  if (auto cleared = memsql_->Clear(); !cleared) return cleared.error().text;
  return "";
}

std::string App::ReqestExportViewCode(const std::string& path, const std::string& viewdata, const std::string& docinfo,
                                      const std::string& password) {
  if (PathTooShort(path)) return kBadPath;
  if (viewdata.empty() || docinfo.empty()) return kBadSize;
  if (!memsql_ || !key_) return std::string("Error:") + kNoStore;
  return WriteFromBackup(
      *memsql_,
      [&](const std::filesystem::path& image) {
        return key_->ExportViewCode(path, image, viewdata, docinfo, ViewCodePassword(password));
      },
      "导出完成");
}

std::string App::RequestViewCodeInfo(const std::string& path) {
  if (PathTooShort(path)) return kBadPath;
  auto info = Core::ReadViewCodeInfo(path);
  if (!info) return "Error:" + info.error().text;
  return *info;
}

ImportViewCodeResult App::ReqestImportViewCode(const std::string& path, const std::string& password) {
  if (!displaysql_) return {"", "", kNoStore};
  auto view = Core::ImportViewCode(path, ViewCodePassword(password));
  if (!view.Err.empty()) return {"", "", view.Err};
  auto restored = displaysql_->Restore(view.DbData);
  // The information follows the store: a failed restore keeps both as they were.
  if (restored) UpdateFields([&](PlainFields& f) { f.displayinfo = view.ViewInfo; });
  return {std::move(view.ViewData), std::move(view.ViewInfo), restored ? std::string() : restored.error().text};
}

std::string App::ReqestSaveViewCode(const std::string& path, const std::string& viewdata, const std::string& password) {
  if (PathTooShort(path)) return kBadPath;
  const std::string docinfo = Fields().displayinfo;
  if (viewdata.empty() || docinfo.empty()) return kBadSize;
  if (!displaysql_ || !key_) return std::string("Error:") + kNoStore;
  return WriteFromBackup(
      *displaysql_,
      [&](const std::filesystem::path& image) {
        return key_->ExportViewCode(path, image, viewdata, docinfo, ViewCodePassword(password));
      },
      "导出完成");
}

}  // namespace app
