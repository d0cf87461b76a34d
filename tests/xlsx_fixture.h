// Writes small .xlsx files for tests and benchmarks: the parts a
// spreadsheet program writes, with sheet XML given directly or built from
// rows of texts. Header-only so the benchmark can use it too.
#pragma once

#include <zip.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace xlsx_fixture {

struct Sheet {
  std::string name;
  std::string sheet_data;  // the XML inside <sheetData>
  // When set, one more row after sheet_data: a single inline-string cell of
  // this many 'x', generated while the archive is written (never in memory).
  std::size_t long_cell_bytes = 0;
  std::string doctype = {};  // e.g. "<!DOCTYPE worksheet [...]>", before the root
};

struct Book {
  std::vector<Sheet> sheets;
  std::vector<std::string> shared_strings;
  std::vector<std::pair<int, std::string>> num_fmts;      // custom id -> code
  std::vector<int> xf_num_fmt_ids;                        // cell format index -> number format id
  std::vector<std::pair<int, std::string>> dxf_num_fmts;  // differential formats: id -> code
  bool date1904 = false;
  std::string shared_strings_doctype = {};
};

inline std::string Escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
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

// A sheet part streamed to libzip: head, then `count` x, then tail.
struct LongPart {
  std::string head, tail;
  std::size_t count = 0;
  std::size_t offset = 0;

  std::size_t Size() const { return head.size() + count + tail.size(); }

  static zip_int64_t Callback(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
    auto* p = static_cast<LongPart*>(state);
    switch (cmd) {
      case ZIP_SOURCE_OPEN:
        p->offset = 0;
        return 0;
      case ZIP_SOURCE_READ: {
        auto* out = static_cast<char*>(data);
        std::size_t n = 0;
        while (n < len && p->offset < p->Size()) {
          std::size_t at = p->offset;
          std::size_t take;
          if (at < p->head.size()) {
            take = std::min<std::size_t>(len - n, p->head.size() - at);
            std::copy_n(p->head.data() + at, take, out + n);
          } else if (at < p->head.size() + p->count) {
            take = std::min<std::size_t>(len - n, p->head.size() + p->count - at);
            std::fill_n(out + n, take, 'x');
          } else {
            std::size_t from = at - p->head.size() - p->count;
            take = std::min<std::size_t>(len - n, p->tail.size() - from);
            std::copy_n(p->tail.data() + from, take, out + n);
          }
          n += take;
          p->offset += take;
        }
        return static_cast<zip_int64_t>(n);
      }
      case ZIP_SOURCE_CLOSE:
        return 0;
      case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        st->size = p->Size();
        st->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
      }
      case ZIP_SOURCE_ERROR:
        std::fill_n(static_cast<int*>(data), 2, 0);
        return 2 * sizeof(int);
      case ZIP_SOURCE_FREE:
        return 0;
      case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
      default:
        return -1;
    }
  }
};

inline bool Write(const std::string& path, const Book& book) {
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!z) return false;
  std::vector<std::string> keep;  // libzip reads the buffers at close
  keep.reserve(16 + book.sheets.size() * 2);
  std::vector<std::unique_ptr<LongPart>> long_parts;
  auto add = [&](const std::string& name, std::string data) {
    keep.push_back(std::move(data));
    zip_source_t* src = zip_source_buffer(z, keep.back().data(), keep.back().size(), 0);
    return src && zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE) >= 0;
  };
  const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
  const std::string ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  std::string types =
      head +
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Override PartName=\"/xl/workbook.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
      "<Override PartName=\"/xl/styles.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
      "<Override PartName=\"/xl/sharedStrings.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>";
  std::string wb = head + "<workbook xmlns=\"" + ns + "\" xmlns:r=\"" + rel + "\"><workbookPr" +
                   (book.date1904 ? " date1904=\"1\"" : "") + "/><sheets>";
  std::string wb_rels = head + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  bool ok = true;
  for (std::size_t i = 0; i < book.sheets.size(); ++i) {
    std::string n = std::to_string(i + 1);
    types += "<Override PartName=\"/xl/worksheets/sheet" + n +
             ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    wb += "<sheet name=\"" + Escape(book.sheets[i].name) + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
    wb_rels +=
        "<Relationship Id=\"rId" + n + "\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
    std::string part = "xl/worksheets/sheet" + n + ".xml";
    std::string open =
        head + book.sheets[i].doctype + "<worksheet xmlns=\"" + ns + "\"><sheetData>" + book.sheets[i].sheet_data;
    std::string close = "</sheetData></worksheet>";
    if (book.sheets[i].long_cell_bytes == 0) {
      ok &= add(part, open + close);
      continue;
    }
    long_parts.push_back(std::make_unique<LongPart>(LongPart{
        open + "<row><c t=\"inlineStr\"><is><t>", "</t></is></c></row>" + close, book.sheets[i].long_cell_bytes}));
    zip_source_t* src = zip_source_function(z, &LongPart::Callback, long_parts.back().get());
    ok &= src && zip_file_add(z, part.c_str(), src, ZIP_FL_OVERWRITE) >= 0;
  }
  wb_rels += "<Relationship Id=\"rIdS\" Type=\"" + rel +
             "/styles\" Target=\"styles.xml\"/>"
             "<Relationship Id=\"rIdT\" Type=\"" +
             rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>";
  std::string styles =
      head + "<styleSheet xmlns=\"" + ns + "\"><numFmts count=\"" + std::to_string(book.num_fmts.size()) + "\">";
  for (const auto& [id, code] : book.num_fmts)
    styles += "<numFmt numFmtId=\"" + std::to_string(id) + "\" formatCode=\"" + Escape(code) + "\"/>";
  styles += "</numFmts><cellXfs><xf numFmtId=\"0\"/>";
  for (int id : book.xf_num_fmt_ids) styles += "<xf numFmtId=\"" + std::to_string(id) + "\" applyNumberFormat=\"1\"/>";
  styles += "</cellXfs><dxfs>";
  for (const auto& [id, code] : book.dxf_num_fmts)
    styles += "<dxf><numFmt numFmtId=\"" + std::to_string(id) + "\" formatCode=\"" + Escape(code) + "\"/></dxf>";
  styles += "</dxfs></styleSheet>";
  std::string sst = head + book.shared_strings_doctype + "<sst xmlns=\"" + ns + "\">";
  for (const auto& s : book.shared_strings) sst += "<si><t xml:space=\"preserve\">" + Escape(s) + "</t></si>";
  sst += "</sst>";
  ok &= add("[Content_Types].xml", types + "</Types>");
  ok &= add("_rels/.rels", head +
                               "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                               "<Relationship Id=\"rId1\" Type=\"" +
                               rel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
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

// A large sheet "Data" for benchmarks: a header, then `rows` rows of Name
// (shared string), Count (General), Amount (#,##0.00), Share (0.0%), Date
// (yyyy-mm-dd) and Time (h:mm:ss).
inline Book MixedBook(int rows) {
  Book book;
  for (int i = 0; i < 1000; ++i) book.shared_strings.push_back("item-" + std::to_string(i));
  book.num_fmts = {{164, "yyyy-mm-dd"}, {165, "h:mm:ss"}, {166, "0.0%"}};
  book.xf_num_fmt_ids = {4, 166, 164, 165};
  std::string xml = Rows({{"Name", "Count", "Amount", "Share", "Date", "Time"}});
  xml.reserve(static_cast<std::size_t>(rows) * 200);
  char buf[512];
  for (int r = 2; r <= rows + 1; ++r) {
    std::snprintf(buf, sizeof buf,
                  "<row r=\"%d\"><c r=\"A%d\" t=\"s\"><v>%d</v></c><c r=\"B%d\"><v>%d</v></c>"
                  "<c r=\"C%d\" s=\"1\"><v>%.2f</v></c><c r=\"D%d\" s=\"2\"><v>%.2f</v></c>"
                  "<c r=\"E%d\" s=\"3\"><v>%d</v></c><c r=\"F%d\" s=\"4\"><v>%.6f</v></c></row>",
                  r, r, r % 1000, r, r, r, r * 1.37, r, (r % 100) / 100.0, r, 40000 + r % 5000, r,
                  (r % 86400) / 86400.0);
    xml += buf;
  }
  book.sheets = {{"Data", std::move(xml)}};
  return book;
}

}  // namespace xlsx_fixture
