// Streaming reader of .xlsx workbooks: sheet names in workbook order, then a
// sheet's rows one at a time, each cell as the text a spreadsheet displays
// (its value rendered through its number format).
//
// Built on libzip + expat rather than liborcus: orcus 0.17's import
// interfaces drop inline strings and error cells, give no cached result for
// formulas that evaluated to an error, deliver formula cells after every
// other cell of the workbook (so rows do not arrive in order), and push a
// whole workbook in one call. Here a sheet's XML is inflated and parsed in
// small chunks, and the parser is suspended after each row, so a sheet is
// never held in memory whole; the other parts are parsed in chunks too.
//
// A Workbook owns its open file; a SheetRows borrows the Workbook and must
// be destroyed before the Workbook is closed or destroyed. Neither is thread-safe: one thread uses one workbook.
// Nothing here throws; malformed files give an error text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lib/result.h"

namespace Platform {

class Workbook;

// What one open workbook may hold in memory, so that a small archive cannot
// inflate into all of it.
struct WorkbookLimits {
  // The shared strings (every distinct text of the workbook) stay in memory
  // while it is open.
  std::size_t shared_string_bytes = std::size_t{1} << 30;
  // The texts of one row, and so of one cell: SQLite's default limit on a
  // string or a row, past which the row could not be stored anyway.
  std::size_t row_text_bytes = 1000000000;
};

// The rows of one sheet from row 1 on. A row the file leaves out before the
// last row holding a value comes back without cells; rows after the last
// such row are not returned.
class SheetRows {
 public:
  ~SheetRows();
  SheetRows(const SheetRows&) = delete;
  SheetRows& operator=(const SheetRows&) = delete;

  // Fills `cells` with the next row's texts, from column A to the row's last
  // cell holding a value or a formula (empty texts between). False at the end.
  // A row with more text than the limits allow fails while it is read.
  Lib::Result<bool> Next(std::vector<std::string>& cells);

  struct Impl;

 private:
  friend class Workbook;
  explicit SheetRows(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

class Workbook {
 public:
  // A workbook holding more shared strings than `limits` allow is refused.
  static Lib::Result<std::unique_ptr<Workbook>> Open(const std::string& path, WorkbookLimits limits = {});
  ~Workbook();
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;

  const std::vector<std::string>& SheetNames() const;
  // Starts walking the sheet at `index` (in SheetNames() order).
  Lib::Result<std::unique_ptr<SheetRows>> Rows(std::size_t index);
  // Closes the file; later calls fail. Closing twice is harmless.
  Lib::Status Close();

  struct Impl;

 private:
  explicit Workbook(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace Platform
