/*
 * Tests the per-sheet last-update clock on its own with an injected time source, then as the store
 * keeps it: a successful push marks one sheet, refused pushes mark nothing, a restore marks
 * exactly the image's sheets, and a clear forgets them all.
 */
#include "editor/sheet_update_times.h"

#include <gtest/gtest.h>

#include <chrono>

#include "editor/editor_sql.h"
#include "store_test_support.h"

namespace {

using namespace std::chrono_literals;
using Ages = std::map<std::string, long long>;
using Editor::SheetUpdateTimes;

TEST(SheetUpdateTimes, AgesCountFromEachSheetsLastUpdate) {
  SheetUpdateTimes::Clock::time_point now{};
  // The clock callback reads now by reference, so advancing now moves the time that times sees.
  SheetUpdateTimes times([&] { return now; });
  times.Mark("a");
  now += 1500ms;
  times.Mark("b");
  now += 500ms;
  // a was marked at 0 ms and b at 1500 ms; at 2000 ms their ages are 2000 and 500.
  EXPECT_EQ(times.AgesMs(), (Ages{{"a", 2000}, {"b", 500}}));
  times.Mark("a");
  EXPECT_EQ(times.AgesMs(), (Ages{{"a", 0}, {"b", 500}}));
  // A store image brings its own sheets: the others are gone.
  times.ResetTo({"b", "c"});
  now += 10ms;
  // ResetTo stamps the listed sheets at the moment of the reset, so both are 10 ms old, and a is
  // dropped.
  EXPECT_EQ(times.AgesMs(), (Ages{{"b", 10}, {"c", 10}}));
}

TEST(SheetUpdateTimes, TheStoreMarksSheetsThatAPushOrARestoreReplaced) {
  auto store = store_test::NewStore();
  store_test::AddSheet(store->Lock(), "eimport", "es1", {"Name"}, {"TEXT"}, {{"a"}});
  store_test::AddSheet(store->Lock(), "eimport", "es2", {"Name"}, {"TEXT"}, {{"b"}});
  // The image is taken before any push, and adding sheets directly leaves no times behind.
  auto image = store->Backup();
  ASSERT_TRUE(image) << image.error().text;
  EXPECT_TRUE(store->UpdateTimes.AgesMs().empty());

  ASSERT_TRUE(store->RemotePostUpdateDB("es1", false, R"([["c"]])"));
  // Refused pushes change nothing and count as no update.
  EXPECT_FALSE(store->RemotePostUpdateDB("es2", true, R"([["c", "too many"]])"));
  // es3 is not in the catalogue, so this push fails too.
  EXPECT_FALSE(store->RemotePostUpdateDB("es3", true, "[]"));
  auto ages = store->UpdateTimes.AgesMs();
  ASSERT_EQ(ages.size(), 1u);
  EXPECT_TRUE(ages.contains("es1"));
  // A loose bound, since the store reads the real clock.
  EXPECT_LT(ages["es1"], 60'000);

  ASSERT_TRUE(store->Restore(image->bytes()));
  ages = store->UpdateTimes.AgesMs();
  EXPECT_TRUE(ages.size() == 2 && ages.contains("es1") && ages.contains("es2"));
  EXPECT_FALSE(store->Restore(std::string_view("not a database")));
  EXPECT_EQ(store->UpdateTimes.AgesMs().size(), 2u) << "a refused image keeps the times";

  ASSERT_TRUE(store->Clear());
  EXPECT_TRUE(store->UpdateTimes.AgesMs().empty());
}

}  // namespace
