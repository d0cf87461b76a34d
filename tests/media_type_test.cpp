/*
 * Tests media type lookup and path checks. A MediaTypeTable is built from text in the system
 * mime.types format and consulted after a fixed table. GetMIMEType checks the process-wide table
 * for fixed entries and for a name with no extension. PathExists is tested for true, false, and an
 * error result.
 */
#include "lib/media_type.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "lib/path_exists.h"
#include "store_test_support.h"

namespace {

TEST(MediaTypeTest, ExtensionsResolveThroughTheFixedThenTheSystemTable) {
  // The lines hold a type followed by its extensions. The text also has a comment, a type with no
  // extensions, and blank lines, and none of these may break parsing.
  Lib::MediaTypeTable table("# comment\nvideo/mp4\t\tmp4 m4v\nimage/x-custom png\napplication/x-thing\n\n");
  struct Case {
    const char* name;
    const char* type;  // nullptr: fails with `error`
    const char* error;
  } cases[] = {
      {"photo.PNG", "image/png", nullptr},  // fixed table wins over the system line, lower-case retry
      {"dir.v1/clip.mp4", "video/mp4", nullptr},
      {"clip.M4V", "video/mp4", nullptr},
      {"index.html", "text/html; charset=utf-8", nullptr},
      {"archive", nullptr, "未知文件扩展名"},
      {"a.b/readme", nullptr, "未知文件扩展名"},
      {"a.b\\readme", nullptr, "未知文件扩展名"},
      {"x.nosuchtype", nullptr, "未知mime类型"},
      {"trailing.", nullptr, "未知mime类型"},
  };
  // "photo.PNG" gives image/png although the system line maps png to another type, so the fixed
  // table is checked first and a failed lookup is retried in lower case. Names whose only dot is
  // in a folder part, with either separator, fail with the extension error. An unknown extension,
  // or the empty one after a trailing dot, fails with the type error.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto type = table.Lookup(c.name);
    if (c.type) {
      ASSERT_TRUE(type) << type.error().text;
      EXPECT_EQ(*type, c.type);
    } else {
      ASSERT_FALSE(type);
      EXPECT_EQ(type.error().text, c.error);
    }
  }
}

TEST(MediaTypeTest, TheProcessTableHasTheFixedTypes) {
  EXPECT_EQ(Lib::GetMIMEType("a.svg").value_or(""), "image/svg+xml");
  EXPECT_EQ(Lib::GetMIMEType("a.wasm").value_or(""), "application/wasm");
  EXPECT_FALSE(Lib::GetMIMEType("no-extension"));
}

TEST(PathExistsTest, ExistingMissingAndUnreachable) {
  store_test::ScopedTempDir temp;
  std::ofstream(temp.path() / "file").put('x');
  EXPECT_EQ(Lib::PathExists((temp.path() / "file").string()), true);
  EXPECT_EQ(Lib::PathExists((temp.path() / "missing").string()), false);
  // A path that passes through a regular file is an error, not false, and its text keeps the
  // system's "Not a directory".
  auto through_file = Lib::PathExists((temp.path() / "file" / "below").string());
  ASSERT_FALSE(through_file);
  EXPECT_NE(through_file.error().text.find("Not a directory"), std::string::npos);
}

}  // namespace
