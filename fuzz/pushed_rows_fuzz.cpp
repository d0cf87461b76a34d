// Rows pushed to "/ai": the "data" text read as rows, checked against a
// table's column count, and applied to a sheet table (the first byte
// chooses append or replace). Every text ends in stored rows or an error
// that leaves the table as it was. The store lives for the whole run; its
// table is emptied after each input.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "editor/editor_sql.h"
#include "editor/pushed_rows.h"
#include "fuzz_file.h"
#include "lib/sql_text.h"
#include "lib/sqlite_statement.h"

namespace {

constexpr const char* kTable = "e3333333-3333-4333-8333-333333333333";

std::shared_ptr<Editor::EditorSQL> NewStoreWithSheet() {
  auto store = fuzz::NewStore();
  if (!Lib::Exec(store->Lock(), Lib::GenerateCreateTableSQL(kTable, {"Region", "Sales"}, {"TEXT", "REAL"})))
    std::abort();
  return store;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const auto store = NewStoreWithSheet();
  if (size == 0) return 0;
  const bool replace = data[0] & 1;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  (void)Editor::ParsePushedRows(text);
  for (std::size_t columns : {1, 2, 3}) (void)Editor::CheckPushedRows(text, columns);
  (void)store->RemotePostUpdateDB(kTable, replace, text);
  if (!Lib::Exec(store->Lock(), "DELETE FROM " + Lib::QuoteIdentifier(kTable))) std::abort();
  return 0;
}
