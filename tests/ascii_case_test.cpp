#include "lib/ascii_case.h"

#include <gtest/gtest.h>

TEST(AsciiCase, LowersAsciiOnlyAndFindsTheLastElementsExtension) {
  EXPECT_EQ(Lib::AsciiLower("Content-TYPE: 数据 ÄB"), "content-type: 数据 Äb");
  struct Case {
    const char* path;
    const char* extension;
  };
  for (auto [path, extension] :
       {Case{"REPORT.XLSX", ".xlsx"}, Case{"/a/b.tar.Gz", ".gz"}, Case{"dir.d/name", ""}, Case{"C:\\v1.2\\sheet", ""},
        Case{"C:\\v1.2\\sheet.Xlsx", ".xlsx"}, Case{"plain", ""}, Case{".hidden", ".hidden"}, Case{"", ""}})
    EXPECT_EQ(Lib::LowerExtension(path), extension) << path;
}
