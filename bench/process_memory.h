// Resident memory of the benchmark process (Linux /proc/self/status).
#pragma once

#include <fstream>
#include <string>

namespace bench_support {

// A field of /proc/self/status in kB ("VmRSS:", "VmHWM:"), 0 if absent.
inline long StatusKb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
  return 0;
}

}  // namespace bench_support
