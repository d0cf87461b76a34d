/*
 * Tests three path helpers: Lib::CleanPath, pattern matching in Platform::RouteTable, and
 * Platform::EscapePath.
 */
#include "platform/http_routes.h"

#include <gtest/gtest.h>

#include "lib/clean_path.h"

namespace {

TEST(CleanPath, Cases) {
  // CleanPath collapses repeated slashes, drops "." segments and resolves ".." without climbing
  // above the root. It keeps a trailing slash the input had, and it maps the empty string to "/".
  // A segment of three dots is an ordinary name.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"/", "/"},
      {"", "/"},
      {"/abc", "/abc"},
      {"/QOV/templates/static/", "/QOV/templates/static/"},
      {"//qov", "/qov"},
      {"/QOV//templates///static", "/QOV/templates/static"},
      {"/./qov", "/qov"},
      {"/QOV/templates/./static/", "/QOV/templates/static/"},
      {"/QOV/../qov", "/qov"},
      {"/QOV/templates/static/../../../etc/passwd", "/etc/passwd"},
      {"/../../x", "/x"},
      {"/a/b/..", "/a"},
      {"/a/b/../", "/a/"},
      {"/..", "/"},
      {"/a/.", "/a"},
      {"/...", "/..."},
  };
  for (const auto& c : cases) EXPECT_EQ(Lib::CleanPath(c.in), c.out) << c.in;
}

TEST(RouteTable, LongestMatchingPatternWins) {
  Platform::RouteTable table;
  // A pattern without a trailing slash matches only the identical path. A pattern ending in "/"
  // matches every path under it, and the longest matching pattern wins. So "/qov/x" falls to "/",
  // and "/QOV" does not reach "/QOV/".
  for (const char* pattern : {"/", "/checklogin", "/qov", "/qovpost", "/ai", "/QOV/"}) table.Handle(pattern, nullptr);
  struct Case {
    const char* path;
    const char* pattern;
  } cases[] = {
      {"/", "/"},
      {"/abc", "/"},
      {"/qov", "/qov"},
      {"/qov/x", "/"},
      {"/qovpost", "/qovpost"},
      {"/qovpost/", "/"},
      {"/ai", "/ai"},
      {"/aix", "/"},
      {"/QOV", "/"},
      {"/QOV/", "/QOV/"},
      {"/QOV/templates/static/index.html", "/QOV/"},
      {"/checklogin", "/checklogin"},
  };
  for (const auto& c : cases) {
    const auto* route = table.Match(c.path);
    ASSERT_NE(route, nullptr) << c.path;
    EXPECT_EQ(route->pattern, c.pattern) << c.path;
  }
  // Without a "/" pattern, a path that nothing matches yields nullptr rather than a default route.
  Platform::RouteTable narrow;
  narrow.Handle("/ai", nullptr);
  EXPECT_EQ(narrow.Match("/"), nullptr);
}

TEST(EscapePath, LeavesNoControlOrSpace) {
  // Space, CR and LF become percent escapes, so a path cannot break a header line. Each byte above
  // 0x7F is escaped on its own in uppercase hex, while '/' and ':' stay as they are.
  EXPECT_EQ(Platform::EscapePath("/a b/\r\nSet-Cookie:x"), "/a%20b/%0D%0ASet-Cookie:x");
  EXPECT_EQ(Platform::EscapePath("/QOV/templates/static/"), "/QOV/templates/static/");
  EXPECT_EQ(Platform::EscapePath("/\xe4\xb8\xad"), "/%E4%B8%AD");
}

}  // namespace
