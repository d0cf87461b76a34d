// SQL text for sheet tables, whose columns only the workbook knows. Every
// name or value that comes from data (a workbook, a file, a request, the
// front end) enters SQL text through QuoteIdentifier or QuoteText, or is
// bound as a statement parameter (cell values always are: SheetRowInsert). Pure functions; thread-safe.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Lib {

// The name in double quotes, inner double quotes doubled: any text, also an
// empty one, names exactly itself.
std::string QuoteIdentifier(std::string_view name);

// The column name a workbook header text gives: the text without its NUL
// characters, which SQL text cannot carry.
std::string SheetColumnName(std::string_view header_text);

// The text in single quotes, inner single quotes doubled.
std::string QuoteText(std::string_view text);

// True when the whole text is one finite-range 64-bit floating-point number:
// an optional sign, digits with optional point and exponent, or the words
// for infinity and not-a-number. Surrounding spaces, thousands separators
// and an empty text do not convert. Independent of the process locale.
bool ConvertsToDouble(std::string_view text);

// The number of a text that ConvertsToDouble, else nothing.
std::optional<double> ParseDouble(std::string_view text);

// CREATE TABLE IF NOT EXISTS "t" ("a" TEXT, "b" REAL), without semicolon.
// One type per name; types are written as given.
std::string GenerateCreateTableSQL(std::string_view table, const std::vector<std::string>& names,
                                   const std::vector<std::string>& types);

// DROP TABLE IF EXISTS "t": a table that is already gone is no error.
std::string GenerateDropTableSQL(std::string_view table);

}  // namespace Lib
