// libFuzzer target for the workbook reader and the number-format renderer:
// whatever the bytes, every call ends in a value or an error.
//
// The first byte chooses the subject. 0: the rest is a number-format code,
// rendered for a few values and a text. Otherwise the rest is an .xlsx file
// whose sheets are read to the end.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_file.h"
#include "platform/number_format.h"
#include "platform/workbook_reader.h"

namespace {

void FuzzFormat(const std::string& code) {
  auto format = Platform::NumberFormat::Parse(code);
  const double values[] = {0.0, -1.5, 1234.5678, 45292.75, 1e300, -1e-300, 2958466.0, -2958466.0, NAN, INFINITY};
  for (double v : values) {
    (void)format.FormatNumber(v, false);
    (void)format.FormatNumber(v, true);
  }
  (void)format.FormatText(code);
}

void FuzzWorkbook(const uint8_t* data, size_t size) {
  static const std::string path = fuzz::ScratchPath("workbook");
  if (!fuzz::WriteScratch(path, data, size)) return;
  auto wb = Platform::Workbook::Open(path);
  if (!wb) return;
  std::vector<std::string> cells;
  for (size_t s = 0; s < (*wb)->SheetNames().size(); ++s) {
    auto rows = (*wb)->Rows(s);
    if (!rows) continue;
    // Bounded: a short file may claim a million missing rows.
    for (int n = 0; n < 100000; ++n) {
      auto more = (*rows)->Next(cells);
      if (!more || !*more) break;
    }
  }
  (void)(*wb)->Close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (data[0] == 0)
    FuzzFormat(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  else
    FuzzWorkbook(data + 1, size - 1);
  return 0;
}
