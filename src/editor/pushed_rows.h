// The rows of a push ("data" of "/ai"): a JSON array of rows, each an array
// of cells, read straight into cell texts without building a JSON tree.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/result.h"

namespace Editor {

// One entry per row: its cell texts, or nothing when the row is not an
// array. A string cell is its text, a number its fixed-point form with 8
// decimals, any other cell (also a nested array or object) empty text.
using PushedRows = std::vector<std::optional<std::vector<std::string>>>;

// A JSON array of rows, or null for none. Invalid JSON fails with the JSON
// parser's message; valid JSON of another kind fails with "json: cannot
// unmarshal <kind> into a list of rows".
Lib::Result<PushedRows> ParsePushedRows(std::string_view data);

// What keeps a push from fitting a table, found row by row in order.
enum class RowProblem { None, NotArray, CellCount };

// Reads the text as ParsePushedRows does (same errors) but keeps no cell:
// the first row that is not an array or does not hold `columns` cells.
// Memory stays bounded whatever the text's size, so a push that cannot
// apply is refused before its rows are built.
Lib::Result<RowProblem> CheckPushedRows(std::string_view data, std::size_t columns);

}  // namespace Editor
