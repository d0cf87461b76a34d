// Opening a view code file: its information (no password needed) and the
// whole file under the password it was written with. Every input ends in
// the contents or an error; contents that pass are restored into a store
// as display mode does.
#include <cstdint>
#include <string>

#include "core/view_code_file.h"
#include "fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = fuzz::ScratchPath("viewcode");
  if (!fuzz::WriteScratch(path, data, size)) return 0;
  (void)Core::ReadViewCodeInfo(path);
  auto view = Core::ImportViewCode(path, fuzz::kViewCodePassword);
  if (!view) return 0;
  static const auto store = fuzz::NewStore();
  (void)store->Restore(view->DbData);
  return 0;
}
