// Writes small .xlsx files for tests and benchmarks: the parts a
// spreadsheet program writes, with sheet XML given directly or built from
// rows of texts. Header-only so the benchmark can use it too.
#pragma once

#include <zip.h>

#include <charconv>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace xlsx_fixture {

struct Sheet {
  std::string name;
  std::string sheet_data;  // the XML inside <sheetData>
};

struct Book {
  std::vector<Sheet> sheets;
  std::vector<std::string> shared_strings;
  std::vector<std::pair<int, std::string>> num_fmts;  // custom id -> code
  std::vector<int> xf_num_fmt_ids;                     // cell format index -> number format id
  bool date1904 = false;
};

inline std::string Escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

inline std::string ColumnName(int col) {
  std::string s;
  for (++col; col > 0; col = (col - 1) / 26) s.insert(s.begin(), static_cast<char>('A' + (col - 1) % 26));
  return s;
}

// One <row>: texts that read wholly as numbers become number cells, others
// inline strings, empty texts no cell at all.
inline std::string Row(int r, const std::vector<std::string>& cells) {
  std::string xml = "<row r=\"" + std::to_string(r) + "\">";
  for (std::size_t c = 0; c < cells.size(); ++c) {
    const std::string& v = cells[c];
    if (v.empty()) continue;
    std::string ref = ColumnName(static_cast<int>(c)) + std::to_string(r);
    double d;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), d);
    if (ec == std::errc() && p == v.data() + v.size() && std::isfinite(d))
      xml += "<c r=\"" + ref + "\"><v>" + v + "</v></c>";
    else
      xml += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + Escape(v) + "</t></is></c>";
  }
  return xml + "</row>";
}

// Rows 1, 2, 3... from a table of texts.
inline std::string Rows(const std::vector<std::vector<std::string>>& rows) {
  std::string xml;
  for (std::size_t r = 0; r < rows.size(); ++r) xml += Row(static_cast<int>(r + 1), rows[r]);
  return xml;
}

inline bool Write(const std::string& path, const Book& book) {
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!z) return false;
  std::vector<std::string> keep;  // libzip reads the buffers at close
  keep.reserve(16 + book.sheets.size() * 2);
  auto add = [&](const std::string& name, std::string data) {
    keep.push_back(std::move(data));
    zip_source_t* src = zip_source_buffer(z, keep.back().data(), keep.back().size(), 0);
    return src && zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE) >= 0;
  };
  const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
  const std::string ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  std::string types = head + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
      "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
      "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>";
  std::string wb = head + "<workbook xmlns=\"" + ns + "\" xmlns:r=\"" + rel + "\"><workbookPr" +
                   (book.date1904 ? " date1904=\"1\"" : "") + "/><sheets>";
  std::string wb_rels = head + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  bool ok = true;
  for (std::size_t i = 0; i < book.sheets.size(); ++i) {
    std::string n = std::to_string(i + 1);
    types += "<Override PartName=\"/xl/worksheets/sheet" + n +
             ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    wb += "<sheet name=\"" + Escape(book.sheets[i].name) + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
    wb_rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
    ok &= add("xl/worksheets/sheet" + n + ".xml",
              head + "<worksheet xmlns=\"" + ns + "\"><sheetData>" + book.sheets[i].sheet_data + "</sheetData></worksheet>");
  }
  wb_rels += "<Relationship Id=\"rIdS\" Type=\"" + rel + "/styles\" Target=\"styles.xml\"/>"
             "<Relationship Id=\"rIdT\" Type=\"" + rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>";
  std::string styles = head + "<styleSheet xmlns=\"" + ns + "\"><numFmts count=\"" + std::to_string(book.num_fmts.size()) + "\">";
  for (const auto& [id, code] : book.num_fmts)
    styles += "<numFmt numFmtId=\"" + std::to_string(id) + "\" formatCode=\"" + Escape(code) + "\"/>";
  styles += "</numFmts><cellXfs><xf numFmtId=\"0\"/>";
  for (int id : book.xf_num_fmt_ids) styles += "<xf numFmtId=\"" + std::to_string(id) + "\" applyNumberFormat=\"1\"/>";
  styles += "</cellXfs></styleSheet>";
  std::string sst = head + "<sst xmlns=\"" + ns + "\">";
  for (const auto& s : book.shared_strings) sst += "<si><t xml:space=\"preserve\">" + Escape(s) + "</t></si>";
  sst += "</sst>";
  ok &= add("[Content_Types].xml", types + "</Types>");
  ok &= add("_rels/.rels", head + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                  "<Relationship Id=\"rId1\" Type=\"" + rel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
  ok &= add("xl/workbook.xml", wb + "</sheets></workbook>");
  ok &= add("xl/_rels/workbook.xml.rels", wb_rels);
  ok &= add("xl/styles.xml", styles);
  ok &= add("xl/sharedStrings.xml", sst);
  if (!ok) {
    zip_discard(z);
    return false;
  }
  return zip_close(z) == 0;
}

}  // namespace xlsx_fixture
