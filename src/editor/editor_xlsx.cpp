#include "editor/editor_xlsx.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "lib/ascii_case.h"
#include "lib/random_text.h"
#include "lib/sheet_row_insert.h"
#include "lib/sql_text.h"
#include "lib/sqlite_statement.h"

namespace Editor {

namespace {

// The last path element without any ".xlsx" in it, of any letter case.
std::string BaseName(const std::string& path) {
  std::size_t sep = path.find_last_of("/\\");
  std::string base = sep == std::string::npos ? path : path.substr(sep + 1);
  for (std::size_t at; (at = Lib::AsciiLower(base).find(".xlsx")) != std::string::npos;) base.erase(at, 5);
  return base;
}

void Rollback(sqlite3* db) { (void)Lib::Exec(db, "ROLLBACK"); }

}  // namespace

Lib::Status EditorXlsx::Open(const std::string& path) {
  // Letter case does not count: "REPORT.XLSX" is a workbook too.
  if (Lib::LowerExtension(path) != ".xlsx") return Lib::Fail("不是.xlsx格式文件");
  auto opened = Platform::Workbook::Open(path);
  if (!opened) return std::unexpected(opened.error());
  workbook = std::move(*opened);
  name = BaseName(path);
  kind = "xlsx";
  return {};
}

void EditorXlsx::closeWorkbook() {
  if (!workbook) return;
  if (auto st = workbook->Close(); !st) std::printf("%s\n", st.error().text.c_str());
  workbook.reset();
}

Lib::Status EditorXlsx::CopyDataToDB(sqlite3* db) {
  if (!workbook) return Lib::Fail("no workbook is open");
  Lib::Status result;
  for (const std::string& sheet : workbook->SheetNames()) {
    std::string pri_key = Lib::NewKey();
    std::string sec_key = Lib::NewKey();
    result = createCopy(pri_key, name, sec_key, sheet, db);
    if (!result) break;
  }
  closeWorkbook();
  return result;
}

Lib::Status EditorXlsx::createCopy(const std::string& pri_key, const std::string& file_name, const std::string& sec_key,
                                   const std::string& sheet_name, sqlite3* db) {
  if (!workbook) return Lib::Fail("no workbook is open");
  const auto& names = workbook->SheetNames();
  auto found = std::find(names.begin(), names.end(), sheet_name);
  if (found == names.end()) return Lib::Fail("表名 " + sheet_name + " 在工作簿中找不到");
  auto rows = workbook->Rows(static_cast<std::size_t>(found - names.begin()));
  if (!rows) return std::unexpected(rows.error());

  std::vector<std::string> header, cells;
  auto more = (*rows)->Next(header);
  if (!more) return std::unexpected(more.error());
  if (!*more) return Lib::Fail(sheet_name + " 没有检测到可用标头");
  for (std::string& text : header) text = Lib::SheetColumnName(text);
  more = (*rows)->Next(cells);
  if (!more) return std::unexpected(more.error());
  if (!*more) return Lib::Fail(sheet_name + " 没有检测到可用数据");
  if (cells.size() < header.size()) cells.resize(header.size());

  // The first data row decides each column's type.
  std::vector<std::string> types;
  types.reserve(header.size());
  for (std::size_t i = 0; i < header.size(); ++i) types.push_back(Lib::ConvertsToDouble(cells[i]) ? "REAL" : "TEXT");

  if (auto st = Lib::Exec(db, Lib::GenerateDropTableSQL(sec_key)); !st) return st;
  if (auto st = updateVOLUME(pri_key, file_name, sec_key, sheet_name, db, true); !st) return st;
  if (auto st = Lib::Exec(db, Lib::GenerateCreateTableSQL(sec_key, header, types)); !st) return st;

  if (auto st = Lib::Exec(db, "BEGIN"); !st) return st;
  auto insert = Lib::SheetRowInsert::Prepare(db, sec_key, header, types);
  if (!insert) {
    Rollback(db);
    return std::unexpected(insert.error());
  }
  // Rows go from the reader straight into the table.
  while (true) {
    if (auto st = insert->Insert(cells); !st) {
      Rollback(db);
      return st;
    }
    more = (*rows)->Next(cells);
    if (!more) {
      Rollback(db);
      return std::unexpected(more.error());
    }
    if (!*more) break;
    if (cells.size() < header.size()) cells.resize(header.size());
  }
  if (auto st = Lib::Exec(db, "COMMIT"); !st) {
    Rollback(db);
    return st;
  }
  return updateVOLUME(pri_key, file_name, sec_key, sheet_name, db, false);
}

Lib::Status EditorXlsx::updateVOLUME(const std::string& pri_key, const std::string& file_name,
                                     const std::string& sec_key, const std::string& sheet_name, sqlite3* db,
                                     bool remove) {
  auto stmt = Lib::Statement::Prepare(
      db, remove ? "DELETE FROM 'VOLUME' WHERE PriKey=?1 AND SecKey=?3"
                 : "REPLACE INTO 'VOLUME' (PriKey,FileName,SecKey,SheetName) VALUES (?1,?2,?3,?4)");
  if (!stmt) return std::unexpected(stmt.error());
  const std::string* values[] = {&pri_key, &file_name, &sec_key, &sheet_name};
  for (int i = 0; i < 4; ++i) {
    if (remove && (i == 1 || i == 3)) continue;
    if (auto st = stmt->Bind(i + 1, *values[i]); !st) return st;
  }
  if (auto step = stmt->Step(); !step) return std::unexpected(step.error());
  return stmt->Finish();
}

}  // namespace Editor
