// Bound operations that bring workbooks into the editor store.
#include <mutex>

#include "app/app.h"
#include "editor/editor_xlsx.h"
#include "platform/free_memory.h"

namespace app {

std::string App::ImportDataToDB(const std::string& path, bool /*flag*/) {
  std::string result = [&]() -> std::string {
    Editor::EditorXlsx importer;
    if (auto st = importer.Open(path); !st) return "Error:" + st.error().text;
    auto store = memsql();
    if (!store) return "Error:" + StartupError().value_or("the editor store is not available");
    if (auto st = importer.CopyDataToDB(store->Lock()); !st) return "Error:" + st.error().text;
    return "";
  }();
  // Once the importer is gone: the reader's and SQLite's working memory of
  // a large import.
  Platform::ReleaseFreeMemory();
  return result;
}

}  // namespace app
