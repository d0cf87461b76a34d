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
// belongs to a cell that is empty text anyway.
class RowCollector {
 public:
  using json = nlohmann::json;

  PushedRows rows;
  std::string error;                 // the parser's message
  const char* other_kind = nullptr;  // what the whole text is when not an array

  bool null() { return Scalar(nullptr, ""); }
  bool boolean(bool) { return Scalar("boolean", ""); }
  bool number_integer(json::number_integer_t value) { return Scalar("number", FixedText(static_cast<double>(value))); }
  bool number_unsigned(json::number_unsigned_t value) {
    return Scalar("number", FixedText(static_cast<double>(value)));
  }
  bool number_float(json::number_float_t value, const json::string_t&) { return Scalar("number", FixedText(value)); }
  bool string(json::string_t& value) { return Scalar("string", std::move(value)); }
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
      rows.emplace_back(std::in_place);
    } else if (InRow()) {
      rows.back()->emplace_back();
    }
    ++depth_;
    return true;
  }
  bool end_object() { return Leave(); }
  bool end_array() { return Leave(); }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    error = e.what();
    return false;
  }

 private:
  // A value that opens no array: the whole text, a row or a cell.
  bool Scalar(const char* kind, std::string text) {
    if (depth_ == 0) {
      other_kind = kind;
    } else if (top_is_array_ && depth_ == 1) {
      rows.emplace_back();
    } else if (InRow()) {
      rows.back()->push_back(std::move(text));
    }
    return true;
  }
  // Directly inside a row that is an array (not inside an object row).
  bool InRow() const { return top_is_array_ && depth_ == 2 && rows.back(); }
  bool Leave() {
    --depth_;
    return true;
  }

  int depth_ = 0;
  bool top_is_array_ = false;
};

}  // namespace

Lib::Result<PushedRows> ParsePushedRows(std::string_view data) {
  RowCollector collector;
  if (!nlohmann::json::sax_parse(data, &collector)) return Lib::Fail(std::move(collector.error));
  if (collector.other_kind) {
    return Lib::Fail(std::string("json: cannot unmarshal ") + collector.other_kind + " into a list of rows");
  }
  return std::move(collector.rows);
}

}  // namespace Editor
