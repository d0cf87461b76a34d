// Save, open, export and import of a 50 MB database image, beside the xz
// command line tool on the same image in the same run. Also compares .xz
// encoder settings for the view code format. Every case runs once: a run
// takes a few minutes, most of it in `xz -6`.
//
//   scripts/bench_protected_files.sh [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "core/key.h"
#include "core/project_file.h"
#include "core/view_code_file.h"
#include "editor/editor_sql.h"
#include "lib/file_io.h"
#include "lib/xz.h"

namespace {

namespace fs = std::filesystem;

const fs::path& WorkDir() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / "dalvero-bench";
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

void Exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", err);
    std::exit(1);
  }
}

// A dashboard-like database: sheet tables of text, numbers and dates (about
// 40 MB) and stored media that do not compress (about 10 MB).
fs::path MakeImage() {
  const fs::path path = WorkDir() / "image.db";
  fs::remove(path);
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  Exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN;");
  Exec(db, "CREATE TABLE MEDIA (ViewId TEXT, CompoId TEXT, Data BLOB);");
  Exec(db, "CREATE TABLE VOLUME (PriKey TEXT, FileName TEXT, SecKey TEXT, SheetName BLOB);");
  Exec(db,
       "CREATE TABLE SHEET (Region TEXT, City TEXT, Product TEXT, Day TEXT, Units INTEGER, Revenue REAL, Note TEXT);");
  std::mt19937_64 rng(42);
  const char* regions[] = {"华东", "华北", "华南", "西部", "North", "South", "East", "West"};
  const char* cities[] = {"上海",   "北京", "广州",  "深圳",   "成都",  "杭州",
                          "Berlin", "Lyon", "Osaka", "Austin", "Leeds", "Porto"};
  const char* words[] = {"order", "shipped", "returned", "pending", "promo",
                         "bulk",  "online",  "store",    "late",    "express"};
  sqlite3_stmt* row = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO SHEET VALUES (?,?,?,?,?,?,?)", -1, &row, nullptr);
  for (int i = 0; i < 580000; ++i) {
    const std::string product = "P-" + std::to_string(rng() % 5000);
    const std::string day = "2025-" + std::to_string(1 + rng() % 12) + "-" + std::to_string(1 + rng() % 28);
    std::string note = words[rng() % 10];
    note += ' ';
    note += words[rng() % 10];
    note += " #" + std::to_string(rng() % 100000);
    sqlite3_bind_text(row, 1, regions[rng() % 8], -1, SQLITE_STATIC);
    sqlite3_bind_text(row, 2, cities[rng() % 12], -1, SQLITE_STATIC);
    sqlite3_bind_text(row, 3, product.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(row, 4, day.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(row, 5, static_cast<sqlite3_int64>(rng() % 1000));
    sqlite3_bind_double(row, 6, static_cast<double>(rng() % 10000000) / 100.0);
    sqlite3_bind_text(row, 7, note.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(row);
    sqlite3_reset(row);
  }
  sqlite3_finalize(row);
  sqlite3_prepare_v2(db, "INSERT INTO MEDIA VALUES ('view', ?, ?)", -1, &row, nullptr);
  std::string blob(200 * 1024, '\0');
  for (int i = 0; i < 50; ++i) {
    for (auto& c : blob) c = static_cast<char>(rng());
    const std::string id = "c" + std::to_string(i);
    sqlite3_bind_text(row, 1, id.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_blob(row, 2, blob.data(), static_cast<int>(blob.size()), SQLITE_STATIC);
    sqlite3_step(row);
    sqlite3_reset(row);
  }
  sqlite3_finalize(row);
  Exec(db, "COMMIT;");
  sqlite3_close(db);
  return path;
}

const fs::path& Image() {
  static const fs::path path = MakeImage();
  return path;
}

const std::string& ImageBytes() {
  static const std::string bytes = Lib::ReadWholeFile(Image()).value();
  return bytes;
}

// The image in an editor store, as a save finds it.
Editor::EditorSQL& Store() {
  static const std::shared_ptr<Editor::EditorSQL> store = [] {
    auto made = Editor::NewSQL();
    if (!made || !(*made)->Restore(ImageBytes())) std::exit(1);
    return *made;
  }();
  return *store;
}

const Core::KEY& Keys() {
  static const Core::KEY* key = [] {
    auto* k = new Core::KEY;
    if (!k->initAppKeys()) std::exit(1);
    return k;
  }();
  return *key;
}

double ChildCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Runs a command; its CPU time is reported as "cpu_s", comparable with the
// CPU column of the in-process cases.
void Run(benchmark::State& state, const std::string& command) {
  const double before = ChildCpuSeconds();
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError(("failed: " + command).c_str());
  state.counters["cpu_s"] = ChildCpuSeconds() - before;
}

void ReportSize(benchmark::State& state, const fs::path& file) {
  state.counters["bytes"] = static_cast<double>(fs::file_size(file));
  state.counters["image"] = static_cast<double>(ImageBytes().size());
}

void Fail(benchmark::State& state, const std::string& text) { state.SkipWithError(text.c_str()); }

// --- the xz tool, for reference ----------------------------------------------

void BM_XzTool_Compress6(benchmark::State& state) {
  const fs::path out = WorkDir() / "image.db.xz";
  Run(state, "xz -6 -T1 -c '" + Image().string() + "' > '" + out.string() + "'");
  ReportSize(state, out);
}

void BM_XzTool_Decompress(benchmark::State& state) {
  const fs::path in = WorkDir() / "image.db.xz";
  if (!fs::exists(in)) std::system(("xz -6 -T1 -c '" + Image().string() + "' > '" + in.string() + "'").c_str());
  Run(state, "xz -d -T1 -c '" + in.string() + "' > '" + (WorkDir() / "image.out").string() + "'");
}

// --- writing the plain image, the reference for saving -----------------------

void BM_PlainImage_VacuumInto(benchmark::State& state) {
  const fs::path out = WorkDir() / "vacuum.db";
  for (auto _ : state) {
    fs::remove(out);
    sqlite3* db = nullptr;
    sqlite3_open(Image().c_str(), &db);
    Exec(db, ("VACUUM INTO '" + out.string() + "'").c_str());
    sqlite3_close(db);
  }
}

void BM_PlainImage_Write(benchmark::State& state) {
  const fs::path out = WorkDir() / "plain.db";
  for (auto _ : state) {
    auto file = Lib::ReplacingFile::Create(out);
    if (!file || !file->Write(ImageBytes()) || !file->Commit()) Fail(state, "write");
  }
}

// What a save must do anyway, done the plain way: the store's pages copied
// into a file, that file vacuumed, its bytes written to the target.
void BM_Reference_BackupVacuumWrite(benchmark::State& state) {
  const fs::path copy = WorkDir() / "backup.db";
  const fs::path out = WorkDir() / "plain.db";
  for (auto _ : state) {
    fs::remove(copy);
    sqlite3* db = nullptr;
    sqlite3_open(copy.c_str(), &db);
    sqlite3_backup* backup = sqlite3_backup_init(db, "main", Store().Lock(), "main");
    sqlite3_backup_step(backup, -1);
    if (sqlite3_backup_finish(backup) != SQLITE_OK) Fail(state, "backup");
    Exec(db, "VACUUM");
    sqlite3_close(db);
    auto bytes = Lib::ReadWholeFile(copy);
    auto file = Lib::ReplacingFile::Create(out);
    if (!bytes || !file || !file->Write(*bytes) || !file->Commit()) Fail(state, "write");
  }
}

// --- the formats ---------------------------------------------------------------

// The whole of a save: the store's image, then the project file from it.
void BM_Project_SaveFromStore(benchmark::State& state) {
  const fs::path out = WorkDir() / "p.QOVE";
  for (auto _ : state) {
    auto image = Store().Backup();
    if (!image) return Fail(state, image.error().text);
    if (auto s = Keys().EncryptProjectData(out, image->bytes(), "{}"); !s) Fail(state, s.error().text);
  }
  ReportSize(state, out);
}

void BM_Project_Save(benchmark::State& state) {
  const fs::path out = WorkDir() / "p.QOVE";
  for (auto _ : state)
    if (auto s = Keys().EncryptProjectData(out, ImageBytes(), "{}"); !s) Fail(state, s.error().text);
  ReportSize(state, out);
}

void BM_Project_Open(benchmark::State& state) {
  const fs::path in = WorkDir() / "p.QOVE";
  if (!fs::exists(in) && !Keys().EncryptProjectData(in, ImageBytes(), "{}")) Fail(state, "save");
  for (auto _ : state) {
    auto r = Core::ReadProjectFile(in);
    if (!r || r->dbData.size() != ImageBytes().size()) Fail(state, "open");
  }
}

void BM_ViewCode_Export(benchmark::State& state) {
  const fs::path out = WorkDir() / "v.QOVC";
  for (auto _ : state)
    if (auto s = Keys().ExportViewCode(out, ImageBytes(), "{}", "info", "123456"); !s) Fail(state, s.error().text);
  ReportSize(state, out);
}

void BM_ViewCode_Import(benchmark::State& state) {
  const fs::path in = WorkDir() / "v.QOVC";
  if (!fs::exists(in) && !Keys().ExportViewCode(in, ImageBytes(), "{}", "info", "123456")) Fail(state, "export");
  for (auto _ : state) {
    auto r = Core::ImportViewCode(in, "123456");
    if (!r)
      Fail(state, "import: " + r.error().text);
    else if (r->DbData.size() != ImageBytes().size())
      Fail(state, "import: wrong size");
  }
}

// --- choosing the encoder settings -------------------------------------------

void BM_XzSettings(benchmark::State& state, Lib::XzSettings settings) {
  std::size_t size = 0;
  for (auto _ : state) {
    auto xz = Lib::XzCompress(ImageBytes(), settings);
    if (!xz) Fail(state, xz.error().text);
    size = xz ? xz->size() : 0;
  }
  state.counters["bytes"] = static_cast<double>(size);
}

void Configure(benchmark::internal::Benchmark* b) { b->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime(); }

}  // namespace

BENCHMARK(BM_XzTool_Compress6)->Apply(Configure);
BENCHMARK(BM_XzTool_Decompress)->Apply(Configure);
BENCHMARK(BM_PlainImage_VacuumInto)->Apply(Configure);
BENCHMARK(BM_PlainImage_Write)->Apply(Configure);
BENCHMARK(BM_Reference_BackupVacuumWrite)->Apply(Configure);
BENCHMARK(BM_Project_SaveFromStore)->Apply(Configure);
BENCHMARK(BM_Project_Save)->Apply(Configure);
BENCHMARK(BM_Project_Open)->Apply(Configure);
BENCHMARK(BM_ViewCode_Export)->Apply(Configure);
BENCHMARK(BM_ViewCode_Import)->Apply(Configure);
// Candidates for Lib::XzSettings; deeper searches (auto depth, bt4, normal
// mode) cost 2-5 times as much for 2-6 % smaller output.
BENCHMARK_CAPTURE(BM_XzSettings, fast_hc3_nice16_depth2, {LZMA_MODE_FAST, LZMA_MF_HC3, 16, 2})->Apply(Configure);
BENCHMARK_CAPTURE(BM_XzSettings, fast_hc4_nice8_depth2, {LZMA_MODE_FAST, LZMA_MF_HC4, 8, 2})->Apply(Configure);
BENCHMARK_CAPTURE(BM_XzSettings, fast_hc4_nice16_depth2, {LZMA_MODE_FAST, LZMA_MF_HC4, 16, 2})->Apply(Configure);
BENCHMARK_CAPTURE(BM_XzSettings, fast_hc4_nice16_depth4, {LZMA_MODE_FAST, LZMA_MF_HC4, 16, 4})->Apply(Configure);
BENCHMARK_CAPTURE(BM_XzSettings, fast_hc4_nice32_depth4, {LZMA_MODE_FAST, LZMA_MF_HC4, 32, 4})->Apply(Configure);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Test data and key set are made before any timing starts.
  for (const char* old : {"image.db.xz", "p.QOVE", "v.QOVC"}) fs::remove(WorkDir() / old);
  ImageBytes();
  Store();
  Keys();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
