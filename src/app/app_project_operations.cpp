// Project and view code files: save, open and start projects; export a
// view code file, read its information, import it for display and save it
// again. The stores' images stay in memory. Opening reads and checks the
// whole file (the view data must be UTF-8 text, the information JSON) before
// anything changes: a damaged file leaves the store, the key set and the
// shown information as they were.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "app/app.h"
#include "app/operation_answers.h"
#include "build_settings.h"
#include "core/view_code_file.h"

namespace app {

namespace {

constexpr const char* kBadPath = "文件路径有误";
constexpr const char* kBadSize = "数据大小异常";
constexpr const char* kDamagedViewData = "视图数据已损坏";
constexpr const char* kDamagedDocInfo = "文档信息已损坏";

// An empty password means the build's default view-code password, so files
// exported without one open in every copy built with the same settings.
std::string ViewCodePassword(const std::string& password) {
  return password.empty() ? std::string(BuildSettings::kDefaultViewCodePassword) : password;
}

bool PathTooShort(const std::string& path) { return path.size() < 3; }

// Backs up `store` and hands the image to `write`; `done` is the success text.
template <class Write>
Lib::Result<std::string> WriteFromBackup(Editor::EditorSQL& store, Write write, const char* done) {
  auto image = store.Backup();
  if (!image) return std::unexpected(image.error());
  if (auto written = write(image->bytes()); !written) return std::unexpected(written.error());
  return done;
}

// The information is JSON; the view data is the page's own text form,
// which must at least be text (valid UTF-8), as everything the page reads.
Lib::Status ExpectJson(const std::string& text, const char* message) {
  if (!nlohmann::json::accept(text)) return Lib::Corrupt(message);
  return {};
}

Lib::Status ExpectText(const std::string& text, const char* message) {
  try {
    (void)nlohmann::json(text).dump();  // refuses invalid UTF-8
  } catch (const nlohmann::json::type_error&) {
    return Lib::Corrupt(message);
  }
  return {};
}

}  // namespace

Lib::Result<std::string> App::RequestSaveProject(const std::string& path, const std::string& viewdata) {
  if (PathTooShort(path)) return Lib::InvalidArgument(kBadPath);
  if (viewdata.empty()) return Lib::InvalidArgument(kBadSize);
  if (!memsql_ || !key_) return Lib::NotReady(kNoStore);
  return WriteFromBackup(
      *memsql_, [&](std::string_view image) { return key_->EncryptProjectData(path, image, viewdata); }, "保存完成");
}

Lib::Result<std::string> App::ReqestOpenProjectData(const std::string& path) {
  if (!memsql_ || !key_) return Lib::NotReady(kNoStore);
  // The store is restored only from a file read and checked whole, and the
  // key set is renewed only after that.
  auto project = key_->DecryptProjectData(path, [&](const Core::DecryptProjectResult& read) -> Lib::Status {
    if (auto text = ExpectText(read.ViewData, kDamagedViewData); !text) return text;
    auto image = Editor::OpenStoreImage(read.DbData);
    if (!image) return std::unexpected(image.error());
    return memsql_->Restore(*image);
  });
  if (!project) return std::unexpected(project.error());
  return std::move(project->ViewData);
}

Lib::Status App::ReqestNewProject() {
  if (!memsql_) return Lib::NotReady(kNoStore);
  return memsql_->Clear();
}

Lib::Result<std::string> App::ReqestExportViewCode(const std::string& path, const std::string& viewdata,
                                                   const std::string& docinfo, const std::string& password) {
  if (PathTooShort(path)) return Lib::InvalidArgument(kBadPath);
  if (viewdata.empty() || docinfo.empty()) return Lib::InvalidArgument(kBadSize);
  if (!memsql_ || !key_) return Lib::NotReady(kNoStore);
  return WriteFromBackup(
      *memsql_,
      [&](std::string_view image) {
        return key_->ExportViewCode(path, image, viewdata, docinfo, ViewCodePassword(password));
      },
      "导出完成");
}

Lib::Result<std::string> App::RequestViewCodeInfo(const std::string& path) {
  if (PathTooShort(path)) return Lib::InvalidArgument(kBadPath);
  auto info = Core::ReadViewCodeInfo(path);
  if (!info) return std::unexpected(info.error());
  if (auto json = ExpectJson(*info, kDamagedDocInfo); !json) return std::unexpected(json.error());
  return info;
}

Lib::Result<ImportViewCodeResult> App::ReqestImportViewCode(const std::string& path, const std::string& password) {
  if (!displaysql_) return Lib::NotReady(kNoStore);
  auto view = Core::ImportViewCode(path, ViewCodePassword(password));
  if (!view) return std::unexpected(view.error());
  // The information follows the store: whatever fails keeps both as they were.
  if (auto text = ExpectText(view->ViewData, kDamagedViewData); !text) return std::unexpected(text.error());
  if (auto json = ExpectJson(view->ViewInfo, kDamagedDocInfo); !json) return std::unexpected(json.error());
  if (auto restored = displaysql_->Restore(view->DbData); !restored) return std::unexpected(restored.error());
  UpdateFields([&](PlainFields& f) { f.displayinfo = view->ViewInfo; });
  displayViewOpened();
  kioskTokenViewOpened(path, ViewCodePassword(password));
  return ImportViewCodeResult{std::move(view->ViewData), std::move(view->ViewInfo)};
}

Lib::Result<std::string> App::ReqestSaveViewCode(const std::string& path, const std::string& viewdata,
                                                 const std::string& password) {
  if (PathTooShort(path)) return Lib::InvalidArgument(kBadPath);
  const std::string docinfo = Fields().displayinfo;
  if (viewdata.empty() || docinfo.empty()) return Lib::InvalidArgument(kBadSize);
  if (!displaysql_ || !key_) return Lib::NotReady(kNoStore);
  return WriteFromBackup(
      *displaysql_,
      [&](std::string_view image) {
        return key_->ExportViewCode(path, image, viewdata, docinfo, ViewCodePassword(password));
      },
      "导出完成");
}

}  // namespace app
