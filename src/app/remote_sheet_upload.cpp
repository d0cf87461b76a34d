#include "app/remote_sheet_upload.h"

#include <nlohmann/json.hpp>

#include "editor/editor_xlsx.h"
#include "editor/push_log.h"
#include "lib/ascii_case.h"

namespace app {

std::string UpdateSheetsFromUpload(App& app, const RemoteForm& form, const std::string& source) {
  auto file = form.File("File");
  if (!file) return file.error().text;
  std::string key = form.Value("key");
  if (key.empty()) return "数据表KEY不能为空";
  bool replace = FieldReadsTrue(form.Value("replace"));

  // The copy gets a private name in this run's folder; the sender's name only
  // decides whether it counts as a workbook (in any letter case: workbooks
  // saved on other systems often end in ".XLSX"), which the importer checks.
  auto path = NewUploadFile(Lib::LowerExtension((*file)->name) == ".xlsx" ? ".xlsx" : "");
  if (!path) return path.error().text;
  RemoveOnExit copy(*path);
  if (auto saved = (*file)->SaveAs(*path); !saved) return saved.error().text;

  Editor::EditorXlsx importer;
  if (auto opened = importer.Open(*path); !opened) return opened.error().text;
  auto store = app.displaysql();
  auto targets = store->GetVOLUMEInfoByKey(key);
  if (!targets) return targets.error().text;
  std::vector<std::string> sheets;
  for (const auto& [sheet, name] : *targets) sheets.push_back(sheet);
  auto merge = [&] { return importer.UpdateDataToDB(*targets, *store, replace); };
  if (auto updated = app.pushlog()->Run(sheets, replace, source, merge); !updated) return updated.error().text;
  app.ctx()->Events().Emit("UIEmitSheetData", {nlohmann::json(*targets)});
  return "ok";
}

}  // namespace app
