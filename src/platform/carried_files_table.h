// Layout of the table that the build generates for the embedded files.
#pragma once

#include <cstddef>

namespace Platform {

struct CarriedFileEntry {
  const char* path;  // "index.html", "assets/x.js", "templates/static/license.txt"
  const unsigned char* begin;
  const unsigned char* end;
};

// Sorted by path; ends with a null entry. Defined in generated code.
extern const CarriedFileEntry kCarriedFileTable[];
extern const std::size_t kCarriedFileCount;

}  // namespace Platform
