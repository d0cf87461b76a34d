// Readable names for parameterised test cases, so that ctest lists each case
// by its label instead of a dump of its bytes.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace test_names {

// The case's `label` with every run of other characters as one underscore.
template <class Case>
std::string ByLabel(const testing::TestParamInfo<Case>& info) {
  std::string name;
  for (char c : std::string(info.param.label)) {
    if (std::isalnum(static_cast<unsigned char>(c)))
      name += c;
    else if (!name.empty() && name.back() != '_')
      name += '_';
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name.empty() ? "case_" + std::to_string(info.index) : name;
}

}  // namespace test_names
