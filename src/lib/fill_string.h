// Byte strings filled in place without zeroing them first: database images
// are large enough for the extra pass to show. Thread-safe (no state).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace Lib {

// Large buffers: huge pages make first touch far cheaper than 4 KiB faults.
inline void AdviseHugePages(void* data, std::size_t size) {
#ifdef __linux__
  constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
  const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(kHuge - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

// A string of `size` bytes written by `fill(char* data, size)`, which returns
// the length to keep (at most `size`).
template <class Fill>
std::string FillString(std::size_t size, Fill fill) {
  std::string s;
  // libstdc++ 12 passes the new capacity, not `size`, as the second argument.
  s.resize_and_overwrite(size, [&](char* data, std::size_t) {
    AdviseHugePages(data, size);
    return fill(data, size);
  });
  return s;
}

}  // namespace Lib
