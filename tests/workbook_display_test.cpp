// Cell texts from the reader against LibreOffice's "as shown" CSV export of
// the same workbooks (tests/data/workbooks, rebuilt by make_workbooks.sh).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/workbook_reader.h"

namespace {

using Table = std::vector<std::vector<std::string>>;

const std::string kDir = std::string(DALVERO_TEST_DATA_DIR) + "/workbooks/";

Table ReadCsv(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  std::string text = buffer.str();
  Table rows(1);
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') field += text[++i];
      else if (c == '"') quoted = false;
      else field += c;
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      rows.back().push_back(std::move(field));
      field.clear();
    } else if (c == '\n') {
      rows.back().push_back(std::move(field));
      field.clear();
      rows.emplace_back();
    } else if (c != '\r') {
      field += c;
    }
  }
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

// In columns headed "General" the export may show fewer digits or a wider
// exponent ("1E+016") than we do: the number must be ours rounded to the
// digits it shows.
bool SameGeneralNumber(const std::string& ours, const std::string& theirs) {
  char* end = nullptr;
  double t = std::strtod(theirs.c_str(), &end);
  if (theirs.empty() || *end) return false;
  double o = std::strtod(ours.c_str(), &end);
  if (ours.empty() || *end) return false;
  std::string mantissa = theirs.substr(0, theirs.find_first_of("Ee"));
  int digits = 0;
  bool leading = true;
  for (char c : mantissa) {
    if (c < '0' || c > '9') continue;
    if (c != '0') leading = false;
    if (!leading) ++digits;
  }
  if (t == 0) return o == 0;
  double unit = std::pow(10.0, std::floor(std::log10(std::fabs(t))) - std::max(digits, 1) + 1);
  return std::fabs(o - t) <= unit * 0.5000001;
}

// LibreOffice saves "a/p" as "A/P" and still shows a lower-case marker; a
// spreadsheet shows the marker in the case the code is written in.
bool SameButAmPmCase(const std::string& code, std::string ours, std::string theirs) {
  if (code.find("a/p") == std::string::npos || ours.size() != theirs.size() || ours.empty()) return false;
  ours.back() = static_cast<char>(std::tolower(static_cast<unsigned char>(ours.back())));
  return ours == theirs;
}

TEST(WorkbookDisplayTest, MatchesLibreOfficeAsShownExport) {
  for (const char* book : {"py_formats", "py_1904", "lo_formats", "lo_formulas"}) {
    auto wb = Platform::Workbook::Open(kDir + book + ".xlsx");
    ASSERT_TRUE(wb) << wb.error().text;
    for (std::size_t s = 0; s < (*wb)->SheetNames().size(); ++s) {
      std::string sheet = (*wb)->SheetNames()[s];
      Table expected = ReadCsv(kDir + "csv/" + book + "-" + sheet + ".csv");
      ASSERT_FALSE(expected.empty()) << book << "-" << sheet;
      auto rows = (*wb)->Rows(s);
      ASSERT_TRUE(rows);
      std::vector<std::string> cells;
      std::size_t r = 0;
      for (; r < expected.size(); ++r) {
        auto more = (*rows)->Next(cells);
        ASSERT_TRUE(more) << more.error().text;
        if (!*more) cells.clear();
        ASSERT_LE(cells.size(), expected[r].size()) << book << "-" << sheet << " row " << r + 1;
        cells.resize(expected[r].size());
        for (std::size_t c = 0; c < cells.size(); ++c) {
          bool general = expected[0][c].starts_with("General");
          if (cells[c] == expected[r][c] || (general && r > 0 && SameGeneralNumber(cells[c], expected[r][c])) ||
              (std::string(book).starts_with("lo_") && SameButAmPmCase(cells[0], cells[c], expected[r][c])))
            continue;
          ADD_FAILURE() << book << "-" << sheet << " row " << r + 1 << " column " << c + 1 << " ("
                        << expected[r][0] << "): ours \"" << cells[c] << "\", LibreOffice \"" << expected[r][c] << "\"";
        }
      }
      auto more = (*rows)->Next(cells);
      ASSERT_TRUE(more);
      EXPECT_FALSE(*more) << book << "-" << sheet << " has rows past the export";
    }
  }
}

}  // namespace
