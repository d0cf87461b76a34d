// Import of a generated 200 000-row x 6-column workbook with mixed number
// formats, beside the two rates it is built from: inflating and XML-parsing
// the same sheet with no SQL, and SQLite running one generated INSERT text
// per row; and the refused import of a workbook with one 1.5 GiB cell. Peak memory is the high-water mark of resident
// memory during a benchmark above what the process held before it (Linux: VmHWM, reset through /proc/self/clear_refs).
#include <benchmark/benchmark.h>
#include <expat.h>
#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>

#include "../tests/xlsx_fixture.h"
#include "editor/editor_sql.h"
#include "editor/editor_xlsx.h"
#include "lib/sql_text.h"
#include "platform/workbook_reader.h"
#include "process_memory.h"

namespace {

constexpr int kRows = 200000;
const std::string kSheetPart = "xl/worksheets/sheet1.xml";

std::string BenchPath() { return "/tmp/dalvero_import_bench_" + std::to_string(::getpid()) + ".xlsx"; }

const std::string& Workbook() {
  static const std::string path = [] {
    std::string p = BenchPath();
    if (!xlsx_fixture::Write(p, xlsx_fixture::MixedBook(kRows))) std::abort();
    return p;
  }();
  return path;
}

double SheetXmlBytes() {
  zip_t* z = zip_open(Workbook().c_str(), ZIP_RDONLY, nullptr);
  zip_stat_t st;
  zip_stat(z, kSheetPart.c_str(), 0, &st);
  zip_discard(z);
  return static_cast<double>(st.size);
}

using bench_support::StatusKb;

// Peak resident memory above the starting point, in bytes.
class PeakMemory {
 public:
  PeakMemory() {
    malloc_trim(0);  // hand freed heap back, so reuse of it cannot hide growth
    std::ofstream("/proc/self/clear_refs") << "5";
    base_kb_ = StatusKb("VmRSS:");
  }
  double Bytes() const { return (StatusKb("VmHWM:") - base_kb_) * 1024.0; }

 private:
  long base_kb_;
};

void Report(benchmark::State& state, const PeakMemory& peak) {
  state.counters["rows/s"] =
      benchmark::Counter(static_cast<double>(kRows), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["peak_MB"] = peak.Bytes() / 1e6;
  state.counters["sheet_xml_MB"] = SheetXmlBytes() / 1e6;
}

// (a) Inflate and parse the sheet XML, counting rows; no cell texts, no SQL.
void BM_InflateAndParseSheet(benchmark::State& state) {
  Workbook();
  PeakMemory peak;
  for (auto _ : state) {
    zip_t* z = zip_open(Workbook().c_str(), ZIP_RDONLY, nullptr);
    zip_file_t* f = zip_fopen(z, kSheetPart.c_str(), 0);
    XML_Parser p = XML_ParserCreateNS(nullptr, '|');
    long rows = 0;
    XML_SetUserData(p, &rows);
    XML_SetElementHandler(
        p, [](void* u, const XML_Char* name, const XML_Char**) { *static_cast<long*>(u) += name[0] != 0; },
        [](void*, const XML_Char*) {});
    XML_SetCharacterDataHandler(p, [](void*, const XML_Char*, int) {});
    zip_int64_t n;
    do {
      void* buf = XML_GetBuffer(p, 64 * 1024);
      n = zip_fread(f, buf, 64 * 1024);
      XML_ParseBuffer(p, static_cast<int>(n), n == 0);
    } while (n > 0);
    benchmark::DoNotOptimize(rows);
    XML_ParserFree(p);
    zip_fclose(f);
    zip_discard(z);
  }
  Report(state, peak);
}

// One INSERT statement text with the values as literals, as a program that
// does not prepare statements would run it.
std::string InsertText(const std::vector<std::string>& names, const std::vector<std::string>& types,
                       const std::vector<std::string>& values) {
  std::string sql = "INSERT INTO \"t\" (";
  for (std::size_t i = 0; i < names.size(); ++i) sql += (i ? ", " : "") + Lib::QuoteIdentifier(names[i]);
  sql += ") VALUES (";
  for (std::size_t i = 0; i < names.size(); ++i) {
    sql += i ? ", " : "";
    sql += types[i] == "TEXT" ? Lib::QuoteText(values[i]) : Lib::ConvertsToDouble(values[i]) ? values[i] : "NULL";
  }
  return sql + ")";
}

// (b) SQLite alone: one generated INSERT text per row, one transaction.
void BM_SqliteGeneratedInserts(benchmark::State& state) {
  const std::vector<std::string> names = {"Name", "Count", "Amount", "Share", "Date", "Time"};
  const std::vector<std::string> types = {"TEXT", "REAL", "REAL", "TEXT", "TEXT", "TEXT"};
  PeakMemory peak;
  for (auto _ : state) {
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_exec(db, Lib::GenerateCreateTableSQL("t", names, types).c_str(), nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    std::vector<std::string> row(6);
    char buf[64];
    for (int r = 2; r <= kRows + 1; ++r) {
      row[0] = "item-" + std::to_string(r % 1000);
      row[1] = std::to_string(r);
      std::snprintf(buf, sizeof buf, "%.2f", r * 1.37);
      row[2] = buf;
      row[3] = std::to_string(r % 100) + ".0%";
      row[4] = "2013-09-" + std::to_string(10 + r % 18);
      row[5] = "12:34:56";
      sqlite3_exec(db, InsertText(names, types, row).c_str(), nullptr, nullptr, nullptr);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  Report(state, peak);
}

// The reader alone: every row's display texts, no SQL.
void BM_ReadDisplayTexts(benchmark::State& state) {
  Workbook();
  PeakMemory peak;
  for (auto _ : state) {
    auto wb = Platform::Workbook::Open(Workbook());
    auto rows = (*wb)->Rows(0);
    std::vector<std::string> cells;
    while (*(*rows)->Next(cells)) benchmark::DoNotOptimize(cells.data());
  }
  Report(state, peak);
}

// The import: reader, display texts, one prepared INSERT, one transaction.
void BM_ImportWorkbook(benchmark::State& state) {
  Workbook();
  PeakMemory peak;
  for (auto _ : state) {
    auto store = Editor::NewSQL();
    Editor::EditorXlsx importer;
    if (!store || !importer.Open(Workbook())) {
      state.SkipWithError("cannot open");
      return;
    }
    if (auto st = importer.CopyDataToDB((*store)->Lock()); !st) {
      state.SkipWithError(st.error().text.c_str());
      return;
    }
  }
  Report(state, peak);
}

// A small archive holding one 1.5 GiB cell: the import must fail while the
// cell is read, with memory bounded by the row limit rather than the cell.
void BM_ImportOversizedCell(benchmark::State& state) {
  const std::string path = BenchPath() + ".huge.xlsx";
  xlsx_fixture::Book book;
  book.sheets = {{"Huge", xlsx_fixture::Rows({{"Text"}, {"first"}}), std::size_t{3} << 29}};
  if (!xlsx_fixture::Write(path, book)) {
    state.SkipWithError("cannot write the workbook");
    return;
  }
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  state.counters["file_MB"] = static_cast<double>(file.tellg()) / 1e6;
  PeakMemory peak;
  for (auto _ : state) {
    auto store = Editor::NewSQL();
    Editor::EditorXlsx importer;
    if (!store || !importer.Open(path)) {
      state.SkipWithError("cannot open");
      break;
    }
    auto st = importer.CopyDataToDB((*store)->Lock());
    if (st) {
      state.SkipWithError("the oversized cell was imported");
      break;
    }
    state.SetLabel(st.error().text);
  }
  state.counters["peak_MB"] = peak.Bytes() / 1e6;
  std::remove(path.c_str());
}

BENCHMARK(BM_InflateAndParseSheet)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SqliteGeneratedInserts)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ReadDisplayTexts)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ImportWorkbook)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ImportOversizedCell)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::remove(Workbook().c_str());
  return 0;
}
