/*
 * Checks the editor's SQLite store: the schema and primary keys of a new store, that stores do not
 * share data, Backup into an in-memory image, Restore from one, and Clear. Each test makes stores
 * with NewStore and runs statements on the connection that Lock hands out, using the store_test
 * helpers. Restore is tested for an exact round trip, and for leaving the store's Content as it
 * was when it refuses the bytes. A ScopedTempDir holds the files the tests write themselves, so a
 * test can check that Backup and Restore add none.
 */
#include "editor/editor_sql.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <regex>

#include "store_test_support.h"

namespace {

using store_test::Content;
using store_test::Exec;
using store_test::NewStore;
using store_test::Rows;
using store_test::Table;
using store_test::Tables;

// Schema text exactly as sqlite_schema keeps it, tabs and newlines included, so the store has to
// create MEDIA with this very statement. The small-pages case later runs it to build a foreign
// database with the store's tables.
const char* kMediaSchema =
    "CREATE TABLE \"MEDIA\" (\n\t\t\"ViewID\"\tTEXT NOT NULL,\n\t\t\"ComID\"\tTEXT NOT NULL,\n\t\t\"Name\"\tTEXT NOT "
    "NULL,\n\t\t\"Data\"\tBLOB NOT NULL,\n\t\tPRIMARY KEY(\"ViewID\",\"ComID\")\n\t)";
// VOLUME is the catalogue, keyed by PriKey and SecKey together. FileName and SheetName are not
// part of the key, so two rows that differ only in them still collide.
const char* kVolumeSchema =
    "CREATE TABLE \"VOLUME\" (\n\t\t\"PriKey\"\tTEXT NOT NULL,\n\t\t\"FileName\"\tTEXT NOT NULL,\n\t\t\"SecKey\"\tTEXT "
    "NOT NULL,\n\t\t\"SheetName\"\tBLOB NOT NULL,\n\t\tPRIMARY KEY(\"PriKey\",\"SecKey\")\n\t)";

// One catalogued sheet with one text row.
void AddSheet(sqlite3* db, const std::string& pri, const std::string& sec, const std::string& value) {
  // Gives the sheet one TEXT column named Name and one row holding value. sec is also the sheet
  // table's name, which the DROP TABLE esheet2 in ClearGetsPastACataloguedTableThatIsGone depends
  // on.
  store_test::AddSheet(db, pri, sec, {"Name"}, {"TEXT"}, {{value}});
}

class EditorSQLTest : public ::testing::Test {
 protected:
  // A test's own files go here, and Files() lets the test check that the store itself left nothing
  // behind.
  store_test::ScopedTempDir tmp_;
};

TEST_F(EditorSQLTest, NewStoreHoldsTheTwoEmptyTables) {
  auto store = NewStore();
  // Each composite PRIMARY KEY adds an automatic index with NULL sql, which Rows prints as <null>.
  EXPECT_EQ(Rows(store->Lock(), "SELECT name, sql FROM sqlite_schema ORDER BY name"),
            (Table{{"MEDIA", kMediaSchema},
                   {"VOLUME", kVolumeSchema},
                   {"sqlite_autoindex_MEDIA_1", "<null>"},
                   {"sqlite_autoindex_VOLUME_1", "<null>"}}));
  // The two counts are added, so a single 0 shows that both tables are empty.
  EXPECT_EQ(Rows(store->Lock(), "SELECT (SELECT count(*) FROM MEDIA) + (SELECT count(*) FROM VOLUME)"), (Table{{"0"}}));

  // Primary keys: one medium per view and component, one row per import and sheet.
  Exec(store->Lock(), "INSERT INTO MEDIA VALUES ('v', 'c', 'a.png', x'00')");
  // Same ViewID and ComID as the row before, with a different Name and Data. The raw sqlite3_exec
  // result is compared so that the constraint failure can be expected.
  EXPECT_NE(
      sqlite3_exec(store->Lock(), "INSERT INTO MEDIA VALUES ('v', 'c', 'b.png', x'01')", nullptr, nullptr, nullptr),
      SQLITE_OK);
  Exec(store->Lock(), "INSERT INTO VOLUME VALUES ('p', 'f', 's', 'n')");
  // PriKey 'p' and SecKey 's' repeat, so the insert is refused even though FileName and SheetName
  // differ.
  EXPECT_NE(sqlite3_exec(store->Lock(), "INSERT INTO VOLUME VALUES ('p', 'g', 's', 'm')", nullptr, nullptr, nullptr),
            SQLITE_OK);
}

TEST_F(EditorSQLTest, StoresAreSeparateDatabases) {
  auto a = NewStore();
  auto b = NewStore();
  AddSheet(a->Lock(), "ep", "es", "only in a");
  // b lists only its own two tables, so the sheet table added through a is not visible from b.
  EXPECT_EQ(Tables(b->Lock()), (Table{{"MEDIA"}, {"VOLUME"}}));
}

TEST_F(EditorSQLTest, BackupAndRestoreRoundTrip) {
  auto source = NewStore();
  AddSheet(source->Lock(), "eimport", "esheet", "O'Brien");
  Exec(source->Lock(), "INSERT INTO MEDIA VALUES ('view', 'com', 'a.png', x'0001ff')");
  // Pages freed in the store are left out of the image.
  Exec(source->Lock(),
       "INSERT INTO MEDIA VALUES ('view', 'big', 'b.png', zeroblob(200000)); DELETE FROM MEDIA WHERE "
       "ComID = 'big'");
  // The 200000-byte zeroblob fills many pages, and deleting it puts them on the freelist. That
  // gives the check that the image's freelist_count is 0 something to prove.
  ASSERT_NE(Rows(source->Lock(), "PRAGMA freelist_count"), (Table{{"0"}}));

  auto target = NewStore();
  AddSheet(target->Lock(), "eold", "eoldsheet", "old");
  Exec(target->Lock(), "INSERT INTO MEDIA VALUES ('oldview', 'oldcom', 'b.png', x'02')");

  // Backup returns a Result, and on failure its error text is printed with the assertion.
  auto image = source->Backup();
  ASSERT_TRUE(image) << image.error().text;

  // The image is a plain database file that SQLite opens on its own.
  const auto path = tmp_.path() / "image.db";
  store_test::WriteFile(path, image->bytes());
  sqlite3* file = nullptr;
  // Plain SQLite opens the written bytes read-only, so the image is an ordinary database file and
  // not a store-specific format.
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &file, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  EXPECT_EQ(Content(file), Content(source->Lock()));
  EXPECT_EQ(Rows(file, "PRAGMA freelist_count"), (Table{{"0"}}));
  sqlite3_close(file);
  std::filesystem::remove(path);

  // The target's own sheet and its oldview medium must be gone afterwards, because Content has to
  // equal the source's.
  auto restored = target->Restore(image->bytes());
  ASSERT_TRUE(restored) << restored.error().text;
  EXPECT_EQ(Content(target->Lock()), Content(source->Lock()));
  // Only the 'com' medium is left, with its three bytes 00 01 FF intact. The deleted 'big' row and
  // the target's earlier row are both absent.
  EXPECT_EQ(Rows(target->Lock(), "SELECT hex(Data) FROM MEDIA"), (Table{{"0001FF"}}));

  // Neither leaves a file in the temporary folder.
  EXPECT_TRUE(tmp_.Files().empty());
}

TEST_F(EditorSQLTest, RestoreOfBytesThatAreNoDatabaseChangesNothing) {
  auto store = NewStore();
  AddSheet(store->Lock(), "eimport", "esheet", "kept");
  Exec(store->Lock(), "INSERT INTO MEDIA VALUES ('view', 'com', 'a.png', x'00')");
  const Table before = Content(store->Lock());

  // 8192 'x' bytes carry no SQLite header, so the refusal comes back with SQLite's own error text.
  auto restored = store->Restore(std::string(8192, 'x'));
  ASSERT_FALSE(restored);
  EXPECT_EQ(restored.error().text, "file is not a database");
  EXPECT_EQ(Content(store->Lock()), before);
  // A failed Restore must also release the store's lock, or TryLock would find it still held.
  ASSERT_TRUE(store->TryLock().has_value());
}

// SQLite reads an empty file, or any database, as a valid source; only an
// image with the store's own tables may replace the store. An in-memory
// store keeps its page size, so an image with other pages is refused too.
TEST_F(EditorSQLTest, RestoreOfADatabaseThatIsNoStoreImageChangesNothing) {
  auto store = NewStore();
  AddSheet(store->Lock(), "eimport", "esheet", "kept");
  const Table before = Content(store->Lock());

  // Builds a real database file from the given statements, closes it and returns its bytes. Each
  // case is therefore an image that SQLite itself accepts as a source.
  auto database = [&](const std::string& name, std::initializer_list<const char*> statements) {
    sqlite3* other = nullptr;
    const auto path = tmp_.path() / name;
    EXPECT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    for (const char* sql : statements) Exec(other, sql);
    sqlite3_close(other);
    return store_test::ReadFile(path);
  };
  // An empty image and a file with only a foreign VOLUME table both lack the store's two tables. A
  // file that has both tables but 1024-byte pages is refused because the store's pages are 4096
  // bytes.
  const std::pair<std::string, std::string> cases[] = {
      {std::string(), "数据库文件缺少MEDIA或VOLUME表"},
      {database("other.db", {"CREATE TABLE VOLUME (x)"}), "数据库文件缺少MEDIA或VOLUME表"},
      {database("small-pages.db", {"PRAGMA page_size = 1024", kMediaSchema, kVolumeSchema}),
       "database image: pages of 1024 bytes, the store's are 4096 bytes"},
  };
  // Content is compared after every single case, so no refused image may change anything.
  for (const auto& [image, error] : cases) {
    auto restored = store->Restore(image);
    ASSERT_FALSE(restored);
    EXPECT_EQ(restored.error().text, error);
    EXPECT_EQ(Content(store->Lock()), before);
  }
  // Clear still succeeds after all the refusals, so the store stays usable.
  EXPECT_TRUE(store->Clear());
}

// The images live in memory: a temporary folder that is gone is no obstacle.
TEST_F(EditorSQLTest, BackupAndRestoreNeedNoTempFolder) {
  auto store = NewStore();
  AddSheet(store->Lock(), "eimport", "esheet", "kept");
  const Table before = Content(store->Lock());
  // This folder is never created, and TMPDIR points at it for the rest of the test.
  const auto missing = tmp_.path() / "missing";
  ::setenv("TMPDIR", missing.c_str(), 1);

  // Both Backup and Restore must succeed even though the temporary folder does not exist.
  auto backup = store->Backup();
  ASSERT_TRUE(backup) << backup.error().text;
  Exec(store->Lock(), "INSERT INTO MEDIA VALUES ('view', 'com', 'a.png', x'00')");
  // The MEDIA row inserted after the backup must disappear when the backup is restored.
  ASSERT_TRUE(store->Restore(backup->bytes()));
  EXPECT_EQ(Content(store->Lock()), before);
}

TEST_F(EditorSQLTest, ClearDropsCataloguedTablesOnly) {
  auto store = NewStore();
  AddSheet(store->Lock(), "e1", "esheet1", "a");
  // This sheet name holds a double quote and a closing bracket, so Clear has to quote the names of
  // the tables it drops.
  AddSheet(store->Lock(), "e2", R"(e"quoted]sheet)", "b");
  AddSheet(store->Lock(), "e3", "esheet3", "c");
  // A table with no VOLUME row must survive Clear.
  Exec(store->Lock(), "CREATE TABLE uncatalogued (x)");
  Exec(store->Lock(), "INSERT INTO MEDIA VALUES ('view', 'com', 'a.png', x'00')");

  // Content lists no rows under MEDIA or VOLUME afterwards, so the medium and the catalogue rows
  // are gone along with the sheet tables.
  ASSERT_TRUE(store->Clear());
  EXPECT_EQ(Content(store->Lock()), (Table{{"table MEDIA"}, {"table VOLUME"}, {"table uncatalogued"}}));
  // A second Clear on an empty catalogue succeeds and changes nothing.
  ASSERT_TRUE(store->Clear());
  EXPECT_EQ(Content(store->Lock()), (Table{{"table MEDIA"}, {"table VOLUME"}, {"table uncatalogued"}}));
}

TEST_F(EditorSQLTest, ClearGetsPastACataloguedTableThatIsGone) {
  auto store = NewStore();
  AddSheet(store->Lock(), "e1", "esheet1", "a");
  AddSheet(store->Lock(), "e2", "esheet2", "b");
  AddSheet(store->Lock(), "e3", "esheet3", "c");
  // esheet2 keeps its VOLUME row but loses its table, so Clear has to carry on past the missing
  // table.
  Exec(store->Lock(), "DROP TABLE esheet2");

  auto cleared = store->Clear();
  ASSERT_TRUE(cleared) << cleared.error().text;
  // The two remaining sheets are dropped and the catalogue is emptied all the same.
  EXPECT_EQ(Content(store->Lock()), (Table{{"table MEDIA"}, {"table VOLUME"}}));
}

}  // namespace
