/*
 * Answers the console's push-log requests. It joins each log entry to the display store's sheets
 * by key to add the sheet and file names. For a restore, it parses the entry number strictly,
 * restores the sheet, and tells the screen which sheet to show again.
 */
#include "app/push_log_answers.h"

#include <charconv>
#include <nlohmann/json.hpp>

#include "editor/push_log.h"

namespace app {

std::string PushLogJson(App& app) {
  auto volume = app.displaysql()->GetVOLUME();
  if (!volume) return volume.error().text;
  // The pointers point into *volume, which outlives this loop; when two rows share a SecKey, the
  // later row wins.
  std::map<std::string, const Editor::VOLUMEResultStruct*> sheets;
  for (const auto& [pri, rows] : *volume)
    for (const auto& row : rows) sheets[row.SecKey] = &row;
  auto& log = *app.pushlog();
  nlohmann::json entries = nlohmann::json::array();
  for (const auto& entry : log.Entries()) {
    auto sheet = sheets.find(entry.sheet);
    bool known = sheet != sheets.end();
    // An entry whose sheet is no longer in the store answers empty names but is still listed.
    entries.push_back({{"id", entry.id},
                       {"sheet", entry.sheet},
                       {"sheetName", known ? sheet->second->SheetName : ""},
                       {"fileName", known ? sheet->second->FileName : ""},
                       {"time", entry.time_ms},
                       {"source", entry.source},
                       {"replace", entry.replace},
                       {"rowsBefore", entry.rows_before},
                       {"rowsAfter", entry.rows_after},
                       {"restorable", entry.restorable}});
  }
  nlohmann::json out{{"size", log.Size()}, {"entries", std::move(entries)}};
  // With the replace handler, invalid UTF-8 in a name or source becomes U+FFFD instead of making
  // dump throw.
  return out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string RestoreFromPushLog(App& app, const std::string& id, const std::string& source) {
  std::int64_t number = 0;
  auto [end, ec] = std::from_chars(id.data(), id.data() + id.size(), number);
  // The whole text must be digits with an optional minus: "12" gives 12, while "", "12a", "+5" and
  // " 3" are refused.
  if (id.empty() || ec != std::errc() || end != id.data() + id.size()) return "没有这条更新记录";
  auto sheet = app.pushlog()->RestoreBefore(number, source + "（恢复）");
  if (!sheet) return sheet.error().text;
  // The event names the restored sheet with the tag "RestoreFromLog".
  app.ctx()->Events().Emit("UIEmitSheetData", {{{*sheet, "RestoreFromLog"}}});
  return "ok";
}

}  // namespace app
