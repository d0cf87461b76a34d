// Resident memory after repeated imports of a large generated workbook, each
// deleted again, with every import and delete on the threads of a worker
// pool as the window's bridge runs them. One line per round: resident
// memory, SQLite's own heap and what the allocator holds free, so a rise
// can be placed. Usage: import_memory_bench [rounds] [rows] (scripts/bench_import.sh)
#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <string>

#include "../tests/fake_shell_runtime.h"
#include "../tests/xlsx_fixture.h"
#include "app/app.h"
#include "platform/worker_pool.h"
#include "process_memory.h"

namespace {

constexpr unsigned kBridgeThreads = 8;  // as the desktop shell runs bound operations

using bench_support::StatusKb;

void Print(const std::string& step) {
  struct mallinfo2 m = mallinfo2();
  std::printf(
      "%-12s rss %7.1f MB   sqlite heap %7.1f MB   malloc in use %7.1f MB   malloc free (returned pages too) %7.1f "
      "MB\n",
      step.c_str(), StatusKb("VmRSS:") / 1024.0, sqlite3_memory_used() / 1048576.0, (m.uordblks + m.hblkhd) / 1048576.0,
      m.fordblks / 1048576.0);
  std::fflush(stdout);
}

// Runs `task` on one of the pool's threads and waits for it.
template <typename F>
auto OnBridgeThread(Platform::WorkerPool& pool, F task) {
  std::packaged_task<decltype(task())()> job(std::move(task));
  auto done = job.get_future();
  pool.Post([&job] { job(); });
  return done.get();
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::atoi(argv[1]) : 4;
  int rows = argc > 2 ? std::atoi(argv[2]) : 200000;
  const std::string path = "/tmp/dalvero_import_memory_" + std::to_string(::getpid()) + ".xlsx";
  if (!xlsx_fixture::Write(path, xlsx_fixture::MixedBook(rows))) return 1;

  testing_support::FakeShellRuntime runtime;
  app::App application;
  application.startup(&runtime);
  Platform::WorkerPool pool(kBridgeThreads);
  Print("start");
  for (int round = 1; round <= rounds; ++round) {
    Lib::Status imported = OnBridgeThread(pool, [&] { return application.ImportDataToDB(path, false); });
    if (!imported) {
      std::fprintf(stderr, "%s\n", imported.error().text.c_str());
      return 1;
    }
    Print("imported " + std::to_string(round));
    std::string deleted = OnBridgeThread(pool, [&] {
      std::string key;
      sqlite3_stmt* stmt = nullptr;
      auto store = application.memsql();
      auto db = store->Lock();
      sqlite3_prepare_v2(db, "SELECT PriKey FROM VOLUME", -1, &stmt, nullptr);
      if (sqlite3_step(stmt) == SQLITE_ROW) key = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      sqlite3_finalize(stmt);
      return key;
    });
    Lib::Status removed = OnBridgeThread(pool, [&] { return application.DeleteVOLUME(deleted); });
    if (!removed) {
      std::fprintf(stderr, "%s\n", removed.error().text.c_str());
      return 1;
    }
    Print("deleted " + std::to_string(round));
  }
  std::remove(path.c_str());
  return 0;
}
