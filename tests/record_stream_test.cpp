// Record stream: exact bytes written, and a reader that refuses anything
// else without reading past what a record declares.
#include "core/record_stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

struct MemoryStream {
  std::string bytes;
  Core::RecordWriter writer{[this](std::string_view b) -> Lib::Status {
    bytes += b;
    return {};
  }};
};

const std::string kTypeDefinition =
    Bytes({0x0E, 0xFF, 0x81, 0x01, 0x01, 0x02, 0xFF, 0x82, 0x00, 0x01, 0x06, 0x01, 0x40, 0x00, 0x00});

std::string DigestMessage(const std::string& digest) {
  std::string body = Bytes({0xFF, 0x82, 0x00, 0x20});
  for (unsigned char c : digest) {
    if (c >= 0x80) body += '\xFF';
    body += static_cast<char>(c);
  }
  return static_cast<char>(body.size()) + body;
}

TEST(RecordStreamTest, IntegerEncodings) {
  const struct {
    std::uint64_t value;
    std::string bytes;
  } unsigned_cases[] = {{20, Bytes({0x14})},
                        {127, Bytes({0x7F})},
                        {128, Bytes({0xFF, 0x80})},
                        {200, Bytes({0xFF, 0xC8})},
                        {256, Bytes({0xFE, 0x01, 0x00})},
                        {1695, Bytes({0xFE, 0x06, 0x9F})},
                        {UINT64_MAX, Bytes({0xF8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})}};
  for (const auto& c : unsigned_cases) {
    std::string out;
    Core::AppendUnsigned(out, c.value);
    EXPECT_EQ(out, c.bytes) << c.value;
  }
  const struct {
    std::int64_t value;
    std::string bytes;
  } signed_cases[] = {{0, Bytes({0x00})},        {1, Bytes({0x02})},         {2, Bytes({0x04})}, {5, Bytes({0x0A})},
                      {65, Bytes({0xFF, 0x82})}, {-65, Bytes({0xFF, 0x81})}, {-1, Bytes({0x01})}};
  for (const auto& c : signed_cases) {
    std::string out;
    Core::AppendSigned(out, c.value);
    EXPECT_EQ(out, c.bytes) << c.value;
  }
}

TEST(RecordStreamTest, WrittenRecordsAreExact) {
  MemoryStream s;
  const std::string digest_a(32, '\x7F');
  std::string digest_b(32, '\x80');
  digest_b[0] = 0;
  ASSERT_TRUE(s.writer.PutInt(0));
  ASSERT_TRUE(s.writer.PutInt(1));
  ASSERT_TRUE(s.writer.PutBytes("QOVE"));
  ASSERT_TRUE(s.writer.PutDigest(digest_a));
  ASSERT_TRUE(s.writer.PutDigest(digest_b));
  ASSERT_TRUE(s.writer.PutBytes(std::string(200, 'x')));

  std::string expected = Bytes({0x03, 0x04, 0x00, 0x00, 0x03, 0x04, 0x00, 0x02});
  expected += Bytes({0x07, 0x0A, 0x00, 0x04}) + "QOVE";
  expected += kTypeDefinition;  // once, before the first digest only
  expected += DigestMessage(digest_a);
  expected += DigestMessage(digest_b);
  expected += Bytes({0xFF, 0xCC, 0x0A, 0x00, 0xFF, 0xC8}) + std::string(200, 'x');
  EXPECT_EQ(s.bytes, expected);
  EXPECT_EQ(DigestMessage(digest_a).size(), 37u);
  EXPECT_EQ(DigestMessage(std::string(32, '\xFF')).size(), 69u);

  EXPECT_FALSE(s.writer.PutDigest("short"));
}

TEST(RecordStreamTest, ReaderRoundTrip) {
  MemoryStream s;
  std::string digest(32, '\0');
  for (int i = 0; i < 32; ++i) digest[i] = static_cast<char>(i * 8);
  ASSERT_TRUE(s.writer.PutBytes(""));
  ASSERT_TRUE(s.writer.PutInt(-123456789));
  ASSERT_TRUE(s.writer.PutDigest(digest));
  ASSERT_TRUE(s.writer.PutBytes(std::string(70000, 'z')));
  ASSERT_TRUE(s.writer.PutDigest(digest));

  auto r = Core::RecordReader::FromBytes(s.bytes);
  EXPECT_EQ(r.Bytes().value(), "");
  EXPECT_EQ(r.Int().value(), -123456789);
  EXPECT_EQ(r.Digest().value(), digest);
  EXPECT_EQ(r.Bytes().value(), std::string(70000, 'z'));
  EXPECT_EQ(r.Digest().value(), digest);
  EXPECT_EQ(r.Bytes().error().text, "record stream: unexpected EOF");
}

TEST(RecordStreamTest, ReaderRefusesWrongKindsAndCutStreams) {
  MemoryStream s;
  ASSERT_TRUE(s.writer.PutBytes("abc"));
  ASSERT_TRUE(s.writer.PutInt(7));
  ASSERT_TRUE(s.writer.PutDigest(std::string(32, 'd')));

  {
    auto r = Core::RecordReader::FromBytes(s.bytes);
    EXPECT_FALSE(r.Int());  // a byte string where an integer is expected
  }
  {
    auto r = Core::RecordReader::FromBytes(s.bytes);
    ASSERT_TRUE(r.Bytes());
    EXPECT_FALSE(r.Bytes());  // an integer where a byte string is expected
  }
  {
    auto r = Core::RecordReader::FromBytes(s.bytes);
    EXPECT_FALSE(r.Digest());  // no type definition before the digest
  }
  {
    auto r = Core::RecordReader::FromBytes(s.bytes);
    ASSERT_TRUE(r.Bytes() && r.Int());
    EXPECT_FALSE(r.Bytes());  // the type definition is not a byte string
  }
  // Cut anywhere: the stream ends before an expected record.
  for (std::size_t cut = 0; cut < s.bytes.size(); ++cut) {
    auto r = Core::RecordReader::FromBytes(s.bytes.substr(0, cut));
    const bool all = r.Bytes() && r.Int() && r.Digest();
    EXPECT_FALSE(all) << cut;
  }
}

TEST(RecordStreamTest, DeclaredLengthsAreNeverTrusted) {
  const std::string cases[] = {
      // message of 2^63 bytes in a 9-byte stream
      Bytes({0xF8, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),
      // byte string claiming more bytes than its message holds
      Bytes({0x04, 0x0A, 0x00, 0xFE, 0xFF}),
      Bytes({0x05, 0x0A, 0x00, 0x05, 'a', 'b'}),
      // trailing bytes inside the message
      Bytes({0x05, 0x0A, 0x00, 0x01, 'a', 'b'}),
      // length byte that is not a count of 1 to 8
      Bytes({0x90, 0x00}),
      Bytes({0x04, 0x0A, 0x00, 0xF0, 0x00}),
      // empty message, wrong value marker
      Bytes({0x00}),
      Bytes({0x04, 0x0A, 0x01, 0x01, 'a'}),
  };
  for (const auto& bytes : cases) {
    auto r = Core::RecordReader::FromBytes(bytes);
    EXPECT_FALSE(r.Bytes()) << ::testing::PrintToString(bytes);
  }
}

TEST(RecordStreamTest, TypeDefinitionIsParsedByItsRules) {
  const std::string digest_body = DigestMessage(std::string(32, 'a'));
  const std::string named_definition =  // same type with a name "D" in its common part
      Bytes(
          {0x11, 0xFF, 0x81, 0x01, 0x01, 0x01, 0x01, 'D', 0x01, 0xFF, 0x82, 0x00, 0x01, 0x06, 0x01, 0x40, 0x00, 0x00});
  EXPECT_TRUE(Core::RecordReader::FromBytes(named_definition + digest_body).Digest());
  EXPECT_TRUE(Core::RecordReader::FromBytes(kTypeDefinition + digest_body).Digest());

  const std::string refused[] = {
      // element type 4 (a signed integer) instead of 3
      Bytes({0x0E, 0xFF, 0x81, 0x01, 0x01, 0x02, 0xFF, 0x82, 0x00, 0x01, 0x08, 0x01, 0x40, 0x00, 0x00}),
      // 31 elements
      Bytes({0x0E, 0xFF, 0x81, 0x01, 0x01, 0x02, 0xFF, 0x82, 0x00, 0x01, 0x06, 0x01, 0x3E, 0x00, 0x00}),
      // a slice description (field 1) instead of an array
      Bytes({0x0E, 0xFF, 0x81, 0x02, 0x01, 0x02, 0xFF, 0x82, 0x00, 0x01, 0x06, 0x01, 0x40, 0x00, 0x00}),
      // defines type 66 under message type -65
      Bytes({0x0E, 0xFF, 0x81, 0x01, 0x01, 0x02, 0xFF, 0x84, 0x00, 0x01, 0x06, 0x01, 0x40, 0x00, 0x00}),
      // unknown field in the array description
      Bytes({0x10, 0xFF, 0x81, 0x01, 0x01, 0x02, 0xFF, 0x82, 0x00, 0x01, 0x06, 0x01, 0x40, 0x01, 0x00, 0x00, 0x00}),
      // cut inside the definition
      Bytes({0x0B, 0xFF, 0x81, 0x01, 0x01, 0x02, 0xFF, 0x82, 0x00, 0x01, 0x06, 0x01}),
  };
  for (const auto& def : refused)
    EXPECT_FALSE(Core::RecordReader::FromBytes(def + digest_body).Digest()) << ::testing::PrintToString(def);

  // Digest records themselves: wrong count, element above a byte.
  std::string bad_count = DigestMessage(std::string(32, 'a'));
  bad_count[4] = 0x1F;
  EXPECT_FALSE(Core::RecordReader::FromBytes(kTypeDefinition + bad_count).Digest());
  std::string wide_element = Bytes({0x25, 0xFF, 0x82, 0x00, 0x20, 0xFE, 0x01, 0x00}) + std::string(31, 'a');
  EXPECT_FALSE(Core::RecordReader::FromBytes(kTypeDefinition + wide_element).Digest());
}

}  // namespace
