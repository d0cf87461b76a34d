// Rows pushed to "/ai": the "data" text read as rows, checked against a
// table's column count, and applied to a sheet table of a fresh store (the
// first byte chooses append or replace). Every text ends in stored rows or
// an error that leaves the table as it was.
#include <cstdint>
#include <string>

#include "editor/editor_sql.h"
#include "editor/pushed_rows.h"
#include "lib/sql_text.h"

namespace {

constexpr const char* kTable = "e3333333-3333-4333-8333-333333333333";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool replace = data[0] & 1;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  (void)Editor::ParsePushedRows(text);
  for (std::size_t columns : {1, 2, 3}) (void)Editor::CheckPushedRows(text, columns);

  auto store = Editor::NewSQL();
  if (!store) return 0;
  auto created = Lib::Exec((*store)->db, Lib::GenerateCreateTableSQL(kTable, {"Region", "Sales"}, {"TEXT", "REAL"}));
  if (!created) return 0;
  (void)(*store)->RemotePostUpdateDB(kTable, replace, text);
  return 0;
}
