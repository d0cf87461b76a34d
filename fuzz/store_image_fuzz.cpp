// A store image as a project or view code file carries it, past the files'
// decryption: opened and checked, restored into a store, then read the way
// the designer and the remote console read a store (catalogue, each sheet's
// columns and cells, deleting an import). A hostile image ends in an error,
// never in a crash or a statement that does something else. One store
// serves the whole run, as each of the program's two does.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const auto store = fuzz::NewStore();
  if (!store->Restore(std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
  auto volume = store->GetVOLUME();
  if (!volume) return 0;
  for (const auto& [pri, sheets] : *volume) {
    for (const auto& sheet : sheets) {
      auto columns = store->tableColumns(sheet.SecKey);
      if (!columns) continue;
      std::vector<std::string> names;
      for (const auto& c : *columns) names.push_back(c.name);
      (void)store->queryFields(sheet.SecKey, names);
    }
    (void)store->deleteImport(pri);
  }
  return 0;
}
