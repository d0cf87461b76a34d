// Bound operations that bring workbooks into the editor store.
#include <mutex>

#include "app/app.h"
#include "editor/editor_xlsx.h"

namespace app {

std::string App::ImportDataToDB(const std::string& path, bool /*flag*/) {
  Editor::EditorXlsx importer;
  if (auto st = importer.Open(path); !st) return "Error:" + st.error().text;
  auto store = memsql();
  if (!store) return "Error:" + StartupError().value_or("the editor store is not available");
  std::lock_guard lock(store->Mutex);
  if (auto st = importer.CopyDataToDB(store->db); !st) return "Error:" + st.error().text;
  return "";
}

}  // namespace app
