// Helpers for the key set and protected format tests: a temporary folder,
// one shared key set (RSA generation is slow), and splitting a file into its
// messages so single records can be altered or replaced.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/key.h"
#include "core/record_stream.h"
#include "lib/random_text.h"

namespace testsupport {

inline const Core::KeyMaterial& SharedKeys() {
  static const Core::KeyMaterial keys = [] {
    auto k = Core::NewKeyMaterial();
    EXPECT_TRUE(k.has_value());
    return *k;
  }();
  return keys;
}

inline std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline void WriteFile(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("dalvero-test-" + Lib::GenerateRandomStringN(12));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path Path(const std::string& name) const { return dir_ / name; }

  std::filesystem::path dir_;
};

// Byte ranges [offset, offset + size) of the messages of a record stream.
struct Span {
  std::size_t offset, size;
};

inline std::vector<Span> SplitMessages(const std::string& file) {
  std::vector<Span> spans;
  std::size_t pos = 0;
  while (pos < file.size()) {
    const std::size_t start = pos;
    const auto first = static_cast<std::uint8_t>(file[pos++]);
    std::uint64_t length = first;
    if (first >= 0x80) {
      length = 0;
      for (unsigned i = 0; i < 256u - first; ++i) length = (length << 8) | static_cast<std::uint8_t>(file[pos++]);
    }
    pos += length;
    spans.push_back({start, pos - start});
  }
  return spans;
}

inline std::string Message(const std::string& file, const Span& s) { return file.substr(s.offset, s.size); }

// Payload of the byte-string message at `index`.
inline std::string Payload(const std::string& file, std::size_t index) {
  auto bytes = Core::RecordReader::FromBytes(Message(file, SplitMessages(file).at(index))).Bytes();
  EXPECT_TRUE(bytes.has_value());
  return bytes.value_or("");
}

// The file with the byte-string message at `index` replaced by `payload`.
inline std::string WithPayload(const std::string& file, std::size_t index, const std::string& payload) {
  std::string message;
  Core::RecordWriter w([&](std::string_view b) -> Lib::Status {
    message += b;
    return {};
  });
  EXPECT_TRUE(w.PutBytes(payload).has_value());
  const Span s = SplitMessages(file).at(index);
  return file.substr(0, s.offset) + message + file.substr(s.offset + s.size);
}

}  // namespace testsupport
