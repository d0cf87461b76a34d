// Byte strings filled in place without zeroing them first: database images
// are large enough for the extra pass to show. Thread-safe (no state).
#pragma once

#include <cstddef>
#include <string>

namespace Lib {

// A string of `size` bytes written by `fill(char* data, size)`, which returns
// the length to keep (at most `size`).
template <class Fill>
std::string FillString(std::size_t size, Fill fill) {
  std::string s;
  // libstdc++ 12 passes the new capacity, not `size`, as the second argument.
  s.resize_and_overwrite(size, [&](char* data, std::size_t) { return fill(data, size); });
  return s;
}

}  // namespace Lib
