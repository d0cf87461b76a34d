// Bound operations that bring workbooks into the editor store.
#include <mutex>

#include "app/app.h"
#include "editor/editor_xlsx.h"
#include "platform/free_memory.h"

namespace app {

Lib::Status App::ImportDataToDB(const std::string& path, bool /*flag*/) {
  Lib::Status result = [&]() -> Lib::Status {
    Editor::EditorXlsx importer;
    if (auto st = importer.Open(path); !st) return st;
    auto store = memsql();
    if (!store) return Lib::NotReady(StartupError().value_or("the editor store is not available"));
    return importer.CopyDataToDB(store->Lock());
  }();
  // Once the importer is gone: the reader's and SQLite's working memory of
  // a large import.
  Platform::ReleaseFreeMemory();
  return result;
}

}  // namespace app
