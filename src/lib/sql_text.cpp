#include "lib/sql_text.h"

#include <charconv>
#include <system_error>

namespace Lib {

namespace {

std::string Quote(std::string_view text, char quote) {
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back(quote);
  for (char c : text) {
    if (c == quote) out.push_back(quote);
    out.push_back(c);
  }
  out.push_back(quote);
  return out;
}

}  // namespace

std::string QuoteIdentifier(std::string_view name) { return Quote(name, '"'); }

std::string SheetColumnName(std::string_view header_text) {
  std::string name(header_text);
  std::erase(name, '\0');
  return name;
}

std::string QuoteText(std::string_view text) { return Quote(text, '\''); }

bool ConvertsToDouble(std::string_view text) { return ParseDouble(text).has_value(); }

std::optional<double> ParseDouble(std::string_view text) {
  // from_chars takes no leading '+' and ignores the locale (a GTK process
  // may run with a decimal comma), so strip one plus sign by hand.
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('+') || text.starts_with('-')) return std::nullopt;
  }
  // "nan(chars)" is no number a spreadsheet user wrote.
  if (text.empty() || text.find('(') != std::string_view::npos) return std::nullopt;
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string GenerateCreateTableSQL(std::string_view table, const std::vector<std::string>& names,
                                   const std::vector<std::string>& types) {
  std::string sql = "CREATE TABLE IF NOT EXISTS " + QuoteIdentifier(table) + " (";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) sql += ", ";
    sql += QuoteIdentifier(names[i]) + " " + types[i];
  }
  sql += ")";
  return sql;
}

std::string GenerateDropTableSQL(std::string_view table) { return "DROP TABLE IF EXISTS " + QuoteIdentifier(table); }

}  // namespace Lib
