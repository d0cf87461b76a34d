#include "editor/pushed_rows.h"

#include <charconv>
#include <cstdint>
#include <nlohmann/json.hpp>

namespace Editor {

namespace {

std::string FixedText(double value) {
  // to_chars ignores the process locale, which a GTK process may set.
  char buffer[400];
  auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 8).ptr;
  return std::string(buffer, end);
}

// SAX events of the whole text; `depth` counts the open arrays and objects.
// Depth 1 holds the rows, depth 2 the cells of array rows; anything deeper
// belongs to a cell that is empty text anyway. It either keeps every row
// (`rows`) or, given a column count, keeps none and notes the first row
// that does not fit (`problem`).
class RowReader {
 public:
  using json = nlohmann::json;

  explicit RowReader(std::optional<std::size_t> columns = std::nullopt) : columns_(columns) {}

  PushedRows rows;
  RowProblem problem = RowProblem::None;
  std::string error;                 // the parser's message
  const char* other_kind = nullptr;  // what the whole text is when not an array

  bool null() { return Scalar(nullptr, ""); }
  bool boolean(bool) { return Scalar("boolean", ""); }
  bool number_integer(json::number_integer_t value) { return Scalar("number", Number(static_cast<double>(value))); }
  bool number_unsigned(json::number_unsigned_t value) { return Scalar("number", Number(static_cast<double>(value))); }
  bool number_float(json::number_float_t value, const json::string_t&) { return Scalar("number", Number(value)); }
  bool string(json::string_t& value) { return Scalar("string", Checking() ? std::string() : std::move(value)); }
  bool binary(json::binary_t&) { return Scalar("binary", ""); }
  bool key(json::string_t&) { return true; }

  // An object is a value like any other here; its content is skipped.
  bool start_object(std::size_t) {
    Scalar("object", "");
    ++depth_;
    return true;
  }
  bool start_array(std::size_t) {
    if (depth_ == 0) {
      top_is_array_ = true;
    } else if (top_is_array_ && depth_ == 1) {
      in_array_row_ = true;
      cells_ = 0;
      if (!Checking()) rows.emplace_back(std::in_place);
    } else if (InRow()) {
      AddCell("");
    }
    ++depth_;
    return true;
  }
  bool end_object() {
    --depth_;
    return true;
  }
  bool end_array() {
    --depth_;
    if (top_is_array_ && depth_ == 1) {
      if (Checking() && cells_ != *columns_) Note(RowProblem::CellCount);
      in_array_row_ = false;
    }
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    error = e.what();
    return false;
  }

 private:
  bool Checking() const { return columns_.has_value(); }
  std::string Number(double value) const { return Checking() ? std::string() : FixedText(value); }

  // A value that opens no array: the whole text, a row or a cell.
  bool Scalar(const char* kind, std::string text) {
    if (depth_ == 0) {
      other_kind = kind;
    } else if (top_is_array_ && depth_ == 1) {
      if (Checking())
        Note(RowProblem::NotArray);
      else
        rows.emplace_back();
    } else if (InRow()) {
      AddCell(std::move(text));
    }
    return true;
  }
  void AddCell(std::string text) {
    ++cells_;
    if (!Checking()) rows.back()->push_back(std::move(text));
  }
  // Directly inside a row that is an array (not inside an object row).
  bool InRow() const { return top_is_array_ && depth_ == 2 && in_array_row_; }
  void Note(RowProblem found) {
    if (problem == RowProblem::None) problem = found;
  }

  std::optional<std::size_t> columns_;
  int depth_ = 0;
  bool top_is_array_ = false;
  bool in_array_row_ = false;
  std::size_t cells_ = 0;
};

// Reads the whole text; fails with the parser's message or, for valid JSON
// of another kind, with what it is.
Lib::Status Read(std::string_view data, RowReader& reader) {
  if (!nlohmann::json::sax_parse(data, &reader)) return Lib::Fail(std::move(reader.error));
  if (reader.other_kind)
    return Lib::Fail(std::string("json: cannot unmarshal ") + reader.other_kind + " into a list of rows");
  return {};
}

}  // namespace

Lib::Result<RowProblem> CheckPushedRows(std::string_view data, std::size_t columns) {
  RowReader reader(columns);
  if (auto read = Read(data, reader); !read) return std::unexpected(read.error());
  return reader.problem;
}

Lib::Result<PushedRows> ParsePushedRows(std::string_view data) {
  RowReader reader;
  if (auto read = Read(data, reader); !read) return std::unexpected(read.error());
  return std::move(reader.rows);
}

}  // namespace Editor
