/*
 * Checks how pushed row text is read. ParsePushedRows turns a JSON array of rows into cell texts,
 * with a missing value for any row that is not an array. It refuses any other top-level kind with
 * a fixed "cannot unmarshal" message, and text that cannot be parsed with the parser's own
 * message. CheckPushedRows compares each row with an expected cell count and reports the first row
 * that does not fit. For unreadable text it fails with exactly the error that ParsePushedRows
 * gives.
 */
#include "editor/pushed_rows.h"

#include <gtest/gtest.h>

namespace {

using Editor::ParsePushedRows;
using Editor::PushedRows;
using Cells = std::vector<std::string>;

TEST(PushedRowsTest, RowsBecomeCellTexts) {
  struct Case {
    const char* data;
    PushedRows rows;
  } cases[] = {
      {"null", {}},
      {"[]", {}},
      {R"([["a", 1, -2.5, 1e20]])", {Cells{"a", "1.00000000", "-2.50000000", "100000000000000000000.00000000"}}},
      {R"([[true, null, {"x": [1]}, [[2], 3], "z"]])", {Cells{"", "", "", "", "z"}}},
      {R"([[], "row", {"a": 1}, 5, ["b"]])", {Cells{}, std::nullopt, std::nullopt, std::nullopt, Cells{"b"}}},
  };
  for (const auto& c : cases) {
    // Both "null" and "[]" read as no rows at all.
    auto rows = ParsePushedRows(c.data);
    ASSERT_TRUE(rows) << c.data << ": " << rows.error().text;
    EXPECT_EQ(*rows, c.rows) << c.data;
  }
}

TEST(PushedRowsTest, AnythingButAnArrayIsRefused) {
  struct Case {
    const char* data;
    const char* error;
  } cases[] = {
      {R"({"rows": [["a"]]})", "json: cannot unmarshal object into a list of rows"},
      {R"("[]")", "json: cannot unmarshal string into a list of rows"},
      {"12", "json: cannot unmarshal number into a list of rows"},
      {"false", "json: cannot unmarshal boolean into a list of rows"},
      // Invalid text reports the parser's message, even after a wrong kind.
      {R"({"rows": [)",
       "[json.exception.parse_error.101] parse error at line 1, column 11: syntax error while parsing "
       "value - unexpected end of input; expected '[', '{', or a literal"},
      {"",
       "[json.exception.parse_error.101] parse error at line 1, column 1: syntax error while parsing value - "
       "unexpected end of input; expected '[', '{', or a literal"},
  };
  for (const auto& c : cases) {
    auto rows = ParsePushedRows(c.data);
    ASSERT_FALSE(rows) << c.data;
    EXPECT_EQ(rows.error().text, c.error) << c.data;
  }
}

TEST(PushedRowsTest, CheckFindsTheFirstRowThatDoesNotFit) {
  using Editor::RowProblem;
  struct Case {
    const char* data;
    RowProblem problem;
  } cases[] = {
      {"null", RowProblem::None},
      {"[]", RowProblem::None},
      // Nested arrays and objects are one cell each; an object row is no row of cells.
      {R"([["a", [1, 2, 3]], [{"x": [1, 2]}, null]])", RowProblem::None},
      {R"([["a", 1], ["b"]])", RowProblem::CellCount},
      {R"([["a", 1], ["b", 2, 3]])", RowProblem::CellCount},
      {R"([["a", 1], {"b": 2, "c": 3}])", RowProblem::NotArray},
      {R"([["a", 1], 5, ["b"]])", RowProblem::NotArray},
      {R"([["a"], 5])", RowProblem::CellCount},
  };
  for (const auto& c : cases) {
    auto problem = Editor::CheckPushedRows(c.data, 2);
    ASSERT_TRUE(problem) << c.data << ": " << problem.error().text;
    EXPECT_EQ(*problem, c.problem) << c.data;
  }
  // Errors of the text are those of reading it.
  for (const char* data : {"12", R"({"rows": [)", R"([["a", 1], ["b"])"}) {
    auto problem = Editor::CheckPushedRows(data, 2);
    auto rows = ParsePushedRows(data);
    ASSERT_FALSE(problem) << data;
    ASSERT_FALSE(rows) << data;
    // For unreadable text, the check and the parse fail with the same message.
    EXPECT_EQ(problem.error().text, rows.error().text) << data;
  }
}

}  // namespace
