// Media types by file extension: a fixed table for the types the program
// itself serves, then whatever the system registered in mime.types.
// Immutable once built; thread-safe.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "lib/result.h"

namespace Lib {

class MediaTypeTable {
 public:
  // The fixed table, then each "type ext ext ..." line of a mime.types text
  // for extensions the fixed table does not have.
  explicit MediaTypeTable(std::string_view system_types);

  // The type of a name's extension (from its last "." to the end, looked up
  // as written and then in lower case). Fails with "未知文件扩展名" when the
  // name has no extension and "未知mime类型" when nobody registered it.
  Result<std::string> Lookup(std::string_view name) const;

 private:
  std::unordered_map<std::string, std::string> types_;  // ".png" -> "image/png"
};

// Lookup in the process's table, built on first use from /etc/mime.types
// (the fixed table alone when the system has none).
Result<std::string> GetMIMEType(std::string_view name);

// The same lookup with a type for names nobody registered.
std::string MediaTypeOr(std::string_view name, std::string_view fallback = "application/octet-stream");

}  // namespace Lib
