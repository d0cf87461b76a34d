// Opening a project file: whatever the bytes, the reader ends in the
// contents or an error, and contents that pass are opened as a store image
// as the program does before it replaces the editor store.
#include <cstdint>
#include <string>

#include "core/project_file.h"
#include "fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = fuzz::ScratchPath("project");
  if (!fuzz::WriteScratch(path, data, size)) return 0;
  auto contents = Core::ReadProjectFile(path);
  if (!contents) return 0;
  static const auto store = fuzz::NewStore();
  (void)store->Restore(contents->dbData);
  return 0;
}
