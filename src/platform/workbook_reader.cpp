/*
 * Reads a zipped spreadsheet workbook. Open follows the root relationships to the workbook part,
 * then follows that part's relationships to the sheet list, the shared strings and the styles, and
 * keeps them in Workbook::Impl. Rows opens one sheet part and returns a SheetRows whose Impl
 * points at that Impl, so a SheetRows must not outlive its Workbook. SheetRows streams the sheet
 * through an expat parser that suspends after each row holding a value. Next then returns the rows
 * in order, with an empty row for each row number the file skips. Each cell's text is a shared
 * string, an inline string or a value, run through the number format of the cell's style.
 */
#include "platform/workbook_reader.h"

#include <expat.h>
#include <zip.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string_view>

#include "lib/clean_path.h"
#include "platform/number_format.h"

namespace Platform {

namespace {

// A row number above kMaxRows is refused, and so is a column index at or above kMaxColumns.
constexpr int64_t kMaxRows = 1048576;
constexpr int64_t kMaxColumns = 16384;
// The size of each inflated piece fed to expat, both for the parts read at open and for sheets.
constexpr int kChunk = 64 * 1024;

// Element and attribute names arrive as "namespace|local"; only the local
// part matters here (writers differ in prefixes, not in local names).
std::string_view Local(const XML_Char* name) {
  // The parsers are created with '|' as the namespace separator, so namespaced names arrive as
  // "uri|local". Unqualified names have no bar and are returned whole.
  std::string_view s(name);
  std::size_t bar = s.rfind('|');
  return bar == std::string_view::npos ? s : s.substr(bar + 1);
}

// atts holds expat's name/value pairs and ends with a null name. The first attribute whose local
// name matches wins.
const char* Attr(const XML_Char** atts, std::string_view local) {
  for (int i = 0; atts[i]; i += 2)
    if (Local(atts[i]) == local) return atts[i + 1];
  return nullptr;
}

// Text escapes of the file format: "_x000D_" stands for U+000D.
std::string DecodeEscapes(std::string s) {
  // Text without "_x" is returned unchanged, which skips the copy.
  if (s.find("_x") == std::string::npos) return s;
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    unsigned cp = 0;
    // An escape needs "_x", exactly four hex digits and a closing "_". For example, "_x4E00_"
    // gives code point 0x4E00, which is encoded below as the three UTF-8 bytes E4 B8 80. Four hex
    // digits never go past 0xFFFF, so three bytes always suffice.
    if (s[i] == '_' && i + 6 < s.size() && s[i + 1] == 'x' && s[i + 6] == '_' &&
        std::from_chars(s.data() + i + 2, s.data() + i + 6, cp, 16).ptr == s.data() + i + 6) {
      if (cp < 0x80) {
        out += static_cast<char>(cp);
      } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
      } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
      }
      // This skips "x", the four digits and one more character, and the loop's ++i passes the
      // closing underscore.
      i += 6;
    } else {
      out += s[i];
    }
  }
  return out;
}

// SAX callbacks for the parts read before any sheet. A callback that sets
// `error` stops the parsing with that text.
struct SaxHandler {
  // Callbacks receive local names only; an unset callback is skipped.
  std::function<void(std::string_view, const XML_Char**)> start;
  std::function<void(std::string_view)> end;
  std::function<void(std::string_view)> text;
  std::string error;
  // Set by ParsePart before parsing starts, so that Stop can halt the right parser.
  XML_Parser parser = nullptr;

  // Only the first complaint is kept. XML_FALSE ends the parse for good, so ParseBuffer then
  // reports an error, and the caller replaces it with this text.
  void Stop(std::string text) {
    if (error.empty()) error = std::move(text);
    XML_StopParser(parser, XML_FALSE);
  }
};

// A workbook never declares entities; refusing them keeps an entity that
// expands into gigabytes (or names an outside file) from ever being read.
template <class Handler>
void RefuseEntityDeclarations(XML_Parser p) {
  // The user data must be a Handler, because Stop is called through it; both callers set their
  // user data to the matching type before parsing.
  XML_SetEntityDeclHandler(p, [](void* u, const XML_Char* name, int, const XML_Char*, int, const XML_Char*,
                                 const XML_Char*, const XML_Char*, const XML_Char*) {
    static_cast<Handler*>(u)->Stop(std::string("entity declaration \"") + name + "\" is not allowed");
  });
  // Parameter entities, and the outside DTD parts they could pull in, are never parsed.
  XML_SetParamEntityParsing(p, XML_PARAM_ENTITY_PARSING_NEVER);
}

// Inflates and parses a part in chunks, so a part is never held whole (a
// small archive can inflate to gigabytes).
Lib::Status ParsePart(zip_t* zip, const std::string& part, SaxHandler& h) {
  zip_file_t* file = zip_fopen(zip, part.c_str(), 0);
  if (!file) return Lib::Fail("cannot open workbook part " + part + ": " + zip_strerror(zip));
  XML_Parser p = XML_ParserCreateNS(nullptr, '|');
  if (!p) {
    zip_fclose(file);
    return Lib::Fail("out of memory creating an XML parser");
  }
  // The handler learns its parser here, before any callback can call Stop.
  h.parser = p;
  XML_SetUserData(p, &h);
  RefuseEntityDeclarations<SaxHandler>(p);
  XML_SetElementHandler(
      p,
      [](void* u, const XML_Char* name, const XML_Char** atts) {
        auto* h = static_cast<SaxHandler*>(u);
        if (h->start) h->start(Local(name), atts);
      },
      [](void* u, const XML_Char* name) {
        auto* h = static_cast<SaxHandler*>(u);
        if (h->end) h->end(Local(name));
      });
  XML_SetCharacterDataHandler(p, [](void* u, const XML_Char* s, int len) {
    auto* h = static_cast<SaxHandler*>(u);
    if (h->text) h->text(std::string_view(s, len));
  });
  Lib::Status result;
  // The loop ends after the final buffer, on a read or parse error, or as soon as a callback has
  // set error, even without stopping expat.
  for (bool last = false; !last && result && h.error.empty();) {
    void* buf = XML_GetBuffer(p, kChunk);
    if (!buf) {
      result = Lib::Fail("out of memory reading " + part);
      break;
    }
    zip_int64_t n = zip_fread(file, buf, kChunk);
    if (n < 0) {
      result = Lib::Fail("cannot read workbook part " + part + ": " + zip_file_strerror(file));
      break;
    }
    // A read of zero bytes is the end, and XML_ParseBuffer with that flag also checks that the
    // document is complete.
    last = n == 0;
    // A parse error caused by Stop is not reported here; the handler's own text is returned below
    // instead.
    if (XML_ParseBuffer(p, static_cast<int>(n), last) == XML_STATUS_ERROR && h.error.empty())
      result = Lib::Fail("malformed workbook part " + part + ": " + XML_ErrorString(XML_GetErrorCode(p)) + " at line " +
                         std::to_string(XML_GetCurrentLineNumber(p)));
  }
  // The parser and the file are released on every path that got this far.
  XML_ParserFree(p);
  zip_fclose(file);
  if (!h.error.empty()) return Lib::Fail(h.error);
  return result;
}

// "xl/" + "worksheets/sheet1.xml", "/xl/x.xml", "../x.xml": the part name,
// without its leading slash.
std::string ResolvePart(const std::string& base_dir, const std::string& target) {
  // A target that starts with "/" is taken from the archive root; any other target is joined to
  // base_dir. For example, "xl/" with "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml".
  return Lib::CleanPath(!target.empty() && target[0] == '/' ? target : "/" + base_dir + target).substr(1);
}

// 0 -> "A", 27 -> "AB".
std::string ColumnName(int64_t col) {
  std::string name;
  // The letters are a base-26 count with no zero digit. For example, 27 becomes 28: first 27 % 26
  // = 1 gives "B", then 1 gives "A", making "AB".
  for (++col; col > 0; col = (col - 1) / 26) name.insert(name.begin(), static_cast<char>('A' + (col - 1) % 26));
  return name;
}

// For example, "xl/workbook.xml" gives "xl/", and a name with no slash gives "".
std::string DirOf(const std::string& part) {
  std::size_t slash = part.rfind('/');
  return slash == std::string::npos ? "" : part.substr(0, slash + 1);
}

// Days from 1899-12-30 (or 1904-01-01) of an ISO 8601 date-time text, for
// cells stored as dates rather than numbers.
bool IsoToSerial(const std::string& text, bool date1904, double& serial) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0;
  double s = 0;
  // Fewer than three date fields means the text is treated as a time only, "hh:mm[:ss]", which
  // becomes a fraction of a day. For example, "12:00" gives 0.5.
  int n = std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%lf", &y, &mo, &d, &h, &mi, &s);
  if (n < 3) {
    n = std::sscanf(text.c_str(), "%d:%d:%lf", &h, &mi, &s);
    if (n < 2) return false;
    serial = (h * 3600 + mi * 60 + s) / 86400.0;
    return true;
  }
  // Days from civil (1970-01-01 based), then shift to the workbook's epoch.
  y -= mo <= 2;
  // The year counts from March, so the leap day comes last in the year; era groups years into
  // 400-year cycles of 146097 days. For example, 1970-01-01 gives era 4, yoe 369, doy 306 and days
  // 0.
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t doy = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  int64_t days = era * 146097 + doe - 719468;
  // Day 0 (1970-01-01) becomes serial 25569 in the 1900 system, or 24107 in the 1904 system.
  double day_serial = date1904 ? static_cast<double>(days + 24107) : static_cast<double>(days + 25569);
  // For example, 1900-01-01 gives 25569 - 25567 = 2, which this line lowers to serial 1.
  // 1900-03-01 stays at 61.
  if (!date1904 && day_serial < 61) day_serial -= 1;  // before the 1900 system's extra leap day
  serial = day_serial + (h * 3600 + mi * 60 + s) / 86400.0;
  return true;
}

}  // namespace

// --- workbook ----------------------------------------------------------------------

struct Workbook::Impl {
  zip_t* zip = nullptr;
  std::vector<std::string> sheet_names;
  std::vector<std::string> sheet_parts;
  std::vector<std::string> shared_strings;
  // There is one entry per <xf> of cellXfs, in order, so a cell's "s" attribute indexes it.
  std::vector<NumberFormat> formats;  // by cell format (xf) index
  // Used for any style index past the end of formats.
  NumberFormat general;
  bool date1904 = false;
  WorkbookLimits limits;

  ~Impl() {
    // After Close, zip is null and nothing is discarded a second time.
    if (zip) zip_discard(zip);
  }

  bool Has(const std::string& part) const { return zip_name_locate(zip, part.c_str(), 0) >= 0; }

  // Relationship id -> target part, and type suffix -> target part.
  Lib::Status ReadRelationships(const std::string& part, const std::string& base_dir,
                                std::map<std::string, std::string>& by_id,
                                std::map<std::string, std::string>& by_type) const {
    // A missing relationships part is not an error; the maps are left as they were.
    if (!Has(part)) return {};
    SaxHandler h;
    h.start = [&](std::string_view name, const XML_Char** atts) {
      if (name != "Relationship") return;
      const char* id = Attr(atts, "Id");
      const char* type = Attr(atts, "Type");
      const char* target = Attr(atts, "Target");
      const char* mode = Attr(atts, "TargetMode");
      // Relationships with no target, or with a target outside the archive, are skipped.
      if (!target || (mode && std::string_view(mode) == "External")) return;
      std::string resolved = ResolvePart(base_dir, target);
      if (id) by_id[id] = resolved;
      if (type) {
        std::string_view t(type);
        // The key is the last segment of the type, for example "officeDocument". emplace keeps the
        // first target of a repeated type, while by_id keeps the last target of a repeated Id.
        by_type.emplace(std::string(t.substr(t.rfind('/') + 1)), resolved);
      }
    };
    return ParsePart(zip, part, h);
  }

  Lib::Status ReadWorkbook(const std::string& part, const std::map<std::string, std::string>& rels) {
    std::string missing;
    SaxHandler h;
    h.start = [&](std::string_view name, const XML_Char** atts) {
      if (name == "workbookPr") {
        const char* v = Attr(atts, "date1904");
        // Only "1" or "true" switches the workbook to the 1904 system; the attribute's absence
        // means the 1900 system.
        date1904 = v && (std::string_view(v) == "1" || std::string_view(v) == "true");
      } else if (name == "sheet") {
        const char* sheet_name = Attr(atts, "name");
        // The relationship attribute arrives namespaced and matches on its local name "id". The
        // plain "sheetId" does not match.
        const char* id = Attr(atts, "id");
        auto it = id ? rels.find(id) : rels.end();
        if (!sheet_name || it == rels.end()) {
          // Parsing goes on and only the last sheet without a part is named; the failure is
          // returned once the part has been read.
          missing = sheet_name ? sheet_name : "?";
          return;
        }
        sheet_names.emplace_back(sheet_name);
        sheet_parts.push_back(it->second);
      }
    };
    if (auto st = ParsePart(zip, part, h); !st) return st;
    if (!missing.empty()) return Lib::Fail("sheet " + missing + " has no part in the workbook");
    return {};
  }

  // The strings must stay in memory for the sheets' index lookups; their
  // total is bounded so that an archive cannot inflate into all memory.
  Lib::Status ReadSharedStrings(const std::string& part, std::size_t max_bytes) {
    // A string's index is its <si> position. held counts each stored string's object size plus its
    // text, so many empty strings also use up the limit.
    std::string current;
    std::size_t held = 0;
    int phonetic = 0;
    bool in_t = false;
    SaxHandler h;
    auto too_large = [&] {
      // This sets the error without stopping expat. The callbacks then ignore the rest of the
      // current chunk, and ParsePart's loop ends before reading the next one.
      h.error = "workbook part " + part + " holds more than " + std::to_string(max_bytes) + " bytes of shared strings";
    };
    h.start = [&](std::string_view name, const XML_Char**) {
      // Text inside <rPh> (phonetic runs) is never collected. Several <t> runs of one <si> are
      // appended into one string.
      if (name == "si")
        current.clear();
      else if (name == "rPh")
        ++phonetic;
      else if (name == "t")
        in_t = phonetic == 0;
    };
    h.end = [&](std::string_view name) {
      if (!h.error.empty()) return;
      if (name == "si") {
        held += sizeof(std::string) + current.size();
        if (held > max_bytes) return too_large();
        shared_strings.push_back(DecodeEscapes(std::move(current)));
      } else if (name == "rPh") {
        --phonetic;
      } else if (name == "t") {
        in_t = false;
      }
    };
    h.text = [&](std::string_view s) {
      if (!in_t || !h.error.empty()) return;
      // The check runs before appending, so current never grows past the limit.
      if (held + current.size() + s.size() > max_bytes) return too_large();
      current += s;
    };
    return ParsePart(zip, part, h);
  }

  Lib::Status ReadStyles(const std::string& part) {
    std::map<int, std::string> codes;
    std::vector<int> xf_ids;
    bool in_cell_xfs = false;
    // Only the workbook's own list: a differential format's numFmt (in
    // <dxfs>) belongs to conditional formatting and may reuse any id.
    bool in_num_fmts = false;
    SaxHandler h;
    h.start = [&](std::string_view name, const XML_Char** atts) {
      if (name == "numFmts") {
        in_num_fmts = true;
      } else if (name == "numFmt" && in_num_fmts) {
        const char* id = Attr(atts, "numFmtId");
        const char* code = Attr(atts, "formatCode");
        // A non-numeric id reads as 0. A repeated id keeps its last code.
        if (id && code) codes[std::atoi(id)] = code;
      } else if (name == "cellXfs") {
        in_cell_xfs = true;
      } else if (name == "xf" && in_cell_xfs) {
        const char* id = Attr(atts, "numFmtId");
        // An <xf> without numFmtId uses format 0.
        xf_ids.push_back(id ? std::atoi(id) : 0);
      }
    };
    h.end = [&](std::string_view name) {
      if (name == "cellXfs") in_cell_xfs = false;
      if (name == "numFmts") in_num_fmts = false;
    };
    if (auto st = ParsePart(zip, part, h); !st) return st;
    std::map<int, NumberFormat> by_id;
    // Each distinct format id is parsed once, and every xf that shares the id gets that result.
    for (int id : xf_ids) {
      auto it = by_id.find(id);
      if (it == by_id.end()) {
        auto code = codes.find(id);
        // A code of the workbook's own wins over a built-in one. Empty text gives a default
        // NumberFormat instead of a parsed one.
        std::string_view text = code != codes.end() ? std::string_view(code->second) : BuiltinNumberFormatCode(id);
        it = by_id.emplace(id, text.empty() ? NumberFormat() : NumberFormat::Parse(text)).first;
      }
      formats.push_back(it->second);
    }
    return {};
  }

  const NumberFormat& FormatOf(std::size_t xf) const { return xf < formats.size() ? formats[xf] : general; }
};

Workbook::Workbook(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Workbook::~Workbook() = default;

Lib::Result<std::unique_ptr<Workbook>> Workbook::Open(const std::string& path, WorkbookLimits limits) {
  auto impl = std::make_unique<Impl>();
  impl->limits = limits;
  int error = 0;
  // The archive is opened read-only.
  impl->zip = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (!impl->zip) {
    zip_error_t ze;
    zip_error_init_with_code(&ze, error);
    std::string text = zip_error_strerror(&ze);
    zip_error_fini(&ze);
    return Lib::Fail("cannot open workbook " + path + ": " + text);
  }
  std::map<std::string, std::string> root_ids, root_types;
  if (auto st = impl->ReadRelationships("_rels/.rels", "", root_ids, root_types); !st)
    return std::unexpected(st.error());
  // Without an officeDocument relationship, the usual workbook path is tried.
  std::string workbook_part = root_types.count("officeDocument") ? root_types["officeDocument"] : "xl/workbook.xml";
  if (!impl->Has(workbook_part)) return Lib::Fail("not a workbook: " + path + " has no " + workbook_part);
  std::string dir = DirOf(workbook_part);
  // For example, "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels".
  std::string rels_part = dir + "_rels/" + workbook_part.substr(dir.size()) + ".rels";
  std::map<std::string, std::string> ids, types;
  if (auto st = impl->ReadRelationships(rels_part, dir, ids, types); !st) return std::unexpected(st.error());
  if (auto st = impl->ReadWorkbook(workbook_part, ids); !st) return std::unexpected(st.error());
  // Both parts are optional. Without shared strings, any "s" cell fails its lookup; without
  // styles, every cell uses general.
  if (types.count("sharedStrings") && impl->Has(types["sharedStrings"]))
    if (auto st = impl->ReadSharedStrings(types["sharedStrings"], limits.shared_string_bytes); !st)
      return std::unexpected(st.error());
  if (types.count("styles") && impl->Has(types["styles"]))
    if (auto st = impl->ReadStyles(types["styles"]); !st) return std::unexpected(st.error());
  // The constructor is private, so make_unique cannot be used here.
  return std::unique_ptr<Workbook>(new Workbook(std::move(impl)));
}

const std::vector<std::string>& Workbook::SheetNames() const { return impl_->sheet_names; }

Lib::Status Workbook::Close() {
  if (!impl_->zip) return {};
  zip_t* zip = impl_->zip;
  // zip is cleared first, so Rows then reports a closed workbook and the destructor does nothing.
  // A failed close still discards the archive.
  impl_->zip = nullptr;
  if (zip_close(zip) != 0) {
    std::string text = zip_strerror(zip);
    zip_discard(zip);
    return Lib::Fail("closing the workbook failed: " + text);
  }
  return {};
}

// --- sheet rows ----------------------------------------------------------------------

struct SheetRows::Impl {
  const Workbook::Impl* book = nullptr;
  std::string sheet;
  std::string part;
  zip_file_t* file = nullptr;
  XML_Parser parser = nullptr;
  // After this, only a suspended parser still holds unparsed rows.
  bool fed_last = false;   // the final buffer went to the parser
  bool suspended = false;  // stopped after a row; resume before feeding more
  bool finished = false;
  std::string error;  // our own complaint, when we stop the parser

  // Parse state.
  int depth_in_data = 0;  // inside <sheetData>
  bool in_row = false;
  int64_t row_number = 0;       // of the row being parsed
  // Rows must have strictly increasing numbers; this is what the next row is checked against.
  int64_t last_parsed_row = 0;  // of the previous <row> element
  // This is -1 before the row's first cell, so a cell without "r" lands in column A.
  int64_t col = -1;
  std::vector<std::string> cells;
  bool row_has_value = false;
  std::size_t row_bytes = 0;  // text of the row's cells so far
  // Cell being parsed.
  std::string cell_type;
  std::size_t cell_xf = 0;
  bool cell_has_value = false;
  bool in_value = false;
  bool in_inline = false;  // inside <is>
  bool has_inline = false;
  bool in_text = false;
  int phonetic = 0;
  std::string value;        // <v>
  std::string inline_text;  // <is><t>

  // Rows handed out.
  bool pending = false;
  int64_t pending_number = 0;
  std::vector<std::string> pending_cells;
  // The number of the row that Next returns next; any gap up to pending_number is filled with
  // empty rows.
  int64_t next_row = 1;

  ~Impl() {
    // The file and the parser are released however far the caller read.
    if (parser) XML_ParserFree(parser);
    if (file) zip_fclose(file);
  }

  void Stop(std::string text) {
    if (error.empty()) error = std::move(text);
    // XML_FALSE cannot be resumed, so Advance gets an error status and reports this text.
    XML_StopParser(parser, XML_FALSE);
  }

  // Refused while it is read: such a row could never be stored, and reading
  // it whole first would take gigabytes.
  void StopTooLong() {
    Stop("row " + std::to_string(row_number) + " of sheet " + sheet + " holds more than " +
         std::to_string(book->limits.row_text_bytes) + " bytes of text (at cell " + ColumnName(col) +
         std::to_string(row_number) + ")");
  }

  void Text(std::string_view s) {
    // Text goes into <v> or into a <t> of <is> outside phonetic runs. Formula text is never kept,
    // because <f> clears in_value.
    std::string* target = in_value ? &value : in_text && in_inline ? &inline_text : nullptr;
    if (!target || !error.empty()) return;
    // The limit covers the row's finished cells plus both buffers of the cell being read.
    if (row_bytes + value.size() + inline_text.size() + s.size() > book->limits.row_text_bytes) return StopTooLong();
    target->append(s);
  }

  // A missing attribute gives the fallback; non-numeric text gives 0.
  static int64_t ParseIndex(const char* text, int64_t fallback) { return text ? std::atoll(text) : fallback; }

  void StartElement(std::string_view name, const XML_Char** atts) {
    if (name == "sheetData") {
      ++depth_in_data;
      return;
    }
    if (!depth_in_data) return;
    if (name == "row") {
      int64_t r = ParseIndex(Attr(atts, "r"), last_parsed_row + 1);
      // A duplicate, backwards, zero or out-of-range row number stops the sheet.
      if (r <= last_parsed_row || r < 1 || r > kMaxRows)
        return Stop("row " + std::to_string(r) + " out of order in " + part);
      in_row = true;
      row_number = last_parsed_row = r;
      col = -1;
      cells.clear();
      row_has_value = false;
      row_bytes = 0;
    } else if (name == "c" && in_row) {
      const char* ref = Attr(atts, "r");
      int64_t c = 0;
      if (ref) {
        // Only leading capital letters count, and the loop stops growing c once it passes
        // kMaxColumns. For example, "AB12" gives 28, then 27. A lowercase or empty reference gives
        // -1 and is refused.
        for (const char* p = ref; *p >= 'A' && *p <= 'Z' && c <= kMaxColumns; ++p) c = c * 26 + (*p - 'A' + 1);
        --c;
      } else {
        c = col + 1;
      }
      if (c < 0 || c >= kMaxColumns) return Stop(std::string("bad cell reference ") + (ref ? ref : "") + " in " + part);
      col = c;
      const char* t = Attr(atts, "t");
      cell_type = t ? t : "n";
      // A cell without "s" uses style 0.
      cell_xf = static_cast<std::size_t>(ParseIndex(Attr(atts, "s"), 0));
      cell_has_value = false;
      value.clear();
      inline_text.clear();
      in_inline = has_inline = false;
    } else if (name == "v" || name == "f") {
      // An <f> alone marks the cell as having a value, so a formula with no cached <v> yields
      // empty text below.
      in_value = name == "v";
      cell_has_value = true;
    } else if (name == "is") {
      in_inline = has_inline = true;
      cell_has_value = true;
    } else if (name == "rPh") {
      ++phonetic;
    } else if (name == "t") {
      in_text = phonetic == 0;
    }
  }

  void EndElement(std::string_view name) {
    if (name == "sheetData") {
      --depth_in_data;
    } else if (!depth_in_data) {
      return;
    } else if (name == "v") {
      in_value = false;
    } else if (name == "is") {
      in_inline = false;
    } else if (name == "t") {
      in_text = false;
    } else if (name == "rPh") {
      --phonetic;
    } else if (name == "c" && in_row) {
      if (!cell_has_value) return;
      // Cells without <v>, <f> or <is> never become cell text and are not stored.
      if (cell_type == "s" && value.empty()) return;  // <v/>: no string chosen, an empty cell
      auto text = Display();
      if (!text) return Stop(text.error().text);
      // The formatted text is what counts, because a format can make the text longer than the
      // stored value.
      row_bytes += text->size();  // a format can repeat the text ("@ @")
      if (row_bytes > book->limits.row_text_bytes) return StopTooLong();
      // Columns that were skipped stay as empty strings.
      if (cells.size() <= static_cast<std::size_t>(col)) cells.resize(col + 1);
      cells[col] = std::move(*text);
      row_has_value = true;
    } else if (name == "row" && in_row) {
      in_row = false;
      // The row is skipped entirely; Next fills the gap with an empty row only if a later row
      // holds a value.
      if (!row_has_value) return;  // formatting only: not a stored row
      pending = true;
      pending_number = row_number;
      pending_cells.swap(cells);
      // XML_TRUE suspends the parser so it can be resumed. Advance sees the suspended status and
      // returns with the row pending.
      XML_StopParser(parser, XML_TRUE);
    }
  }

  Lib::Result<std::string> Display() {
    const NumberFormat& format = book->FormatOf(cell_xf);
    if (cell_type == "s") {
      std::size_t index = 0;
      auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), index);
      // A non-numeric index, or one past the list, is an error rather than empty text.
      if (ec != std::errc() || index >= book->shared_strings.size())
        return Lib::Fail("shared string " + value + " does not exist in " + part);
      return format.FormatText(book->shared_strings[index]);
    }
    // An inline string's text is its <is>, whatever <v> a writer adds.
    if (cell_type == "inlineStr") return format.FormatText(DecodeEscapes(has_inline ? inline_text : value));
    if (cell_type == "str") return format.FormatText(DecodeEscapes(value));
    // Booleans ignore the cell's format.
    if (cell_type == "b") return std::string(value == "1" || value == "true" ? "TRUE" : "FALSE");
    // Error values such as those a formula leaves are shown as stored.
    if (cell_type == "e") return value;
    if (value.empty()) return std::string();  // a formula without a cached result
    double number = 0;
    if (cell_type == "d") {
      // A date that cannot be read is shown as its raw text.
      if (!IsoToSerial(value, book->date1904, number)) return value;
      return format.FormatNumber(number, book->date1904);
    }
    auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
    // The whole value must parse as a number; anything else stops the sheet with an error.
    if (ec != std::errc() || p != value.data() + value.size()) return Lib::Fail("bad number " + value + " in " + part);
    return format.FormatNumber(number, book->date1904);
  }

  // Runs the parser until a row is pending or the sheet ends.
  Lib::Status Advance() {
    // A suspended parser is resumed first, because the buffer already fed may hold more rows, and
    // expat takes no new buffer while suspended. After the final buffer, a parser that is not
    // suspended means the end of the sheet.
    while (!pending && !finished) {
      XML_Status status;
      if (suspended) {
        suspended = false;
        status = XML_ResumeParser(parser);
      } else if (fed_last) {
        finished = true;
        break;
      } else {
        void* buf = XML_GetBuffer(parser, kChunk);
        if (!buf) return Lib::Fail("out of memory reading " + part);
        zip_int64_t n = zip_fread(file, buf, kChunk);
        if (n < 0) return Lib::Fail("cannot read workbook part " + part + ": " + zip_file_strerror(file));
        fed_last = n == 0;
        status = XML_ParseBuffer(parser, static_cast<int>(n), fed_last);
      }
      if (status == XML_STATUS_ERROR) {
        if (!error.empty()) return Lib::Fail(error);
        return Lib::Fail("malformed sheet " + part + ": " + XML_ErrorString(XML_GetErrorCode(parser)) + " at line " +
                         std::to_string(XML_GetCurrentLineNumber(parser)));
      }
      // A resume or a parse that stopped after a row leaves the parser suspended for the next
      // call.
      suspended = status == XML_STATUS_SUSPENDED;
    }
    return {};
  }
};

SheetRows::SheetRows(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SheetRows::~SheetRows() = default;

Lib::Result<std::unique_ptr<SheetRows>> Workbook::Rows(std::size_t index) {
  // A closed workbook has no archive to read the sheet from.
  if (!impl_->zip) return Lib::Fail("the workbook is closed");
  if (index >= impl_->sheet_parts.size()) return Lib::Fail("the workbook has no sheet " + std::to_string(index + 1));
  auto rows = std::make_unique<SheetRows::Impl>();
  rows->book = impl_.get();
  rows->sheet = impl_->sheet_names[index];
  rows->part = impl_->sheet_parts[index];
  rows->file = zip_fopen(impl_->zip, rows->part.c_str(), 0);
  if (!rows->file) return Lib::Fail("cannot open sheet " + impl_->sheet_names[index] + ": " + zip_strerror(impl_->zip));
  rows->parser = XML_ParserCreateNS(nullptr, '|');
  // On failure, the unique_ptr's destructor closes the opened file.
  if (!rows->parser) return Lib::Fail("out of memory creating an XML parser");
  XML_SetUserData(rows->parser, rows.get());
  RefuseEntityDeclarations<SheetRows::Impl>(rows->parser);
  XML_SetElementHandler(
      rows->parser,
      [](void* u, const XML_Char* name, const XML_Char** atts) {
        static_cast<SheetRows::Impl*>(u)->StartElement(Local(name), atts);
      },
      [](void* u, const XML_Char* name) { static_cast<SheetRows::Impl*>(u)->EndElement(Local(name)); });
  XML_SetCharacterDataHandler(rows->parser, [](void* u, const XML_Char* s, int len) {
    static_cast<SheetRows::Impl*>(u)->Text(std::string_view(s, len));
  });
  return std::unique_ptr<SheetRows>(new SheetRows(std::move(rows)));
}

// Returns true with a row in cells, or false once the sheet has ended. For example, if the sheet's
// first stored row is 3, the first two calls return empty rows 1 and 2, and the third returns row
// 3.
Lib::Result<bool> SheetRows::Next(std::vector<std::string>& cells) {
  Impl& r = *impl_;
  if (!r.pending) {
    if (auto st = r.Advance(); !st) return std::unexpected(st.error());
    if (!r.pending) return false;
  }
  cells.clear();
  // The pending row stays held until next_row reaches its number.
  if (r.pending_number > r.next_row) {  // a row the file leaves out
    ++r.next_row;
    return true;
  }
  // The caller's cleared vector becomes the next pending buffer.
  cells.swap(r.pending_cells);
  r.pending = false;
  ++r.next_row;
  return true;
}

}  // namespace Platform
