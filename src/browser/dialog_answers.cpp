#include "browser/dialog_answers.h"

#include <fstream>

namespace browser {

Lib::Result<std::string> DialogAnswers::Next() {
  std::lock_guard lock(mutex_);
  std::ifstream in(path_, std::ios::binary);
  if (!in) return Lib::Fail("dialog answers file " + path_ + " cannot be read");
  in.seekg(static_cast<std::streamoff>(offset_));
  std::string line;
  // Only a complete line counts: a writer may be half-way through the next one.
  if (!std::getline(in, line) || in.eof()) return Lib::Fail("no dialog answer left in " + path_);
  offset_ += line.size() + 1;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace browser
