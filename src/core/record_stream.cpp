#include "core/record_stream.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "lib/fill_string.h"

namespace Core {

namespace {

constexpr std::int64_t kBytesType = 5;
constexpr std::int64_t kIntType = 2;
constexpr std::int64_t kDigestType = 65;  // the first type number free for user types
constexpr std::int64_t kUintKind = 3;     // element kind of the digest array
// Field delta that ends a structure, and the one-value marker before a
// top-level value that is not a structure.
constexpr std::uint8_t kEnd = 0;
constexpr std::uint8_t kSingleton = 0;

std::uint64_t ZigZag(std::int64_t v) {
  return v < 0 ? (~static_cast<std::uint64_t>(v) << 1) | 1 : static_cast<std::uint64_t>(v) << 1;
}

std::int64_t UnZigZag(std::uint64_t u) {
  return (u & 1) ? static_cast<std::int64_t>(~(u >> 1)) : static_cast<std::int64_t>(u >> 1);
}

Lib::Status Truncated() { return Lib::Fail("record stream: unexpected EOF"); }

// Reads within one message; every read checks the bytes that remain.
class Cursor {
 public:
  explicit Cursor(std::string_view data) : data_(data) {}
  bool Done() const { return data_.empty(); }

  Lib::Result<std::uint64_t> Unsigned() {
    if (data_.empty()) return std::unexpected(Truncated().error());
    const auto first = static_cast<std::uint8_t>(data_[0]);
    data_.remove_prefix(1);
    if (first < 0x80) return first;
    const unsigned n = 256u - first;
    if (n > 8) return Lib::Fail("record stream: bad integer length byte");
    if (data_.size() < n) return std::unexpected(Truncated().error());
    std::uint64_t v = 0;
    for (unsigned i = 0; i < n; ++i) v = (v << 8) | static_cast<std::uint8_t>(data_[i]);
    data_.remove_prefix(n);
    return v;
  }

  Lib::Result<std::int64_t> Signed() {
    auto u = Unsigned();
    if (!u) return std::unexpected(u.error());
    return UnZigZag(*u);
  }

  Lib::Result<std::string_view> Take(std::uint64_t n) {
    if (n > data_.size()) return std::unexpected(Truncated().error());
    auto out = data_.substr(0, n);
    data_.remove_prefix(n);
    return out;
  }

 private:
  std::string_view data_;
};

Lib::Status Expect(bool ok, const char* what) {
  if (!ok) return Lib::Fail(std::string("record stream: ") + what);
  return {};
}

// The digest array's type definition as written: array of 32 unsigned
// integers, common part carrying the type number, no name.
std::string TypeDefinition() {
  std::string def;
  AppendSigned(def, -kDigestType);
  def += '\x01';  // field 0 of the description: an array type
  def += '\x01';  // field 0 of the array: its common part
  def += '\x02';  // common part field 1 (no name): the type number
  AppendSigned(def, kDigestType);
  def += static_cast<char>(kEnd);
  def += '\x01';  // array field 1: element type
  AppendSigned(def, kUintKind);
  def += '\x01';  // array field 2: length
  AppendSigned(def, static_cast<std::int64_t>(kDigestSize));
  def += static_cast<char>(kEnd);
  def += static_cast<char>(kEnd);
  return def;
}

struct ArrayDefinition {
  std::int64_t type = 0;
  std::int64_t elem = 0;
  std::int64_t length = -1;
};

// Walks one structure's field deltas, handing each field number to `field`.
template <class OnField>
Lib::Status ParseStruct(Cursor& c, int last_field, OnField field) {
  std::int64_t number = -1;
  for (;;) {
    auto delta = c.Unsigned();
    if (!delta) return std::unexpected(delta.error());
    if (*delta == kEnd) return {};
    if (*delta > static_cast<std::uint64_t>(last_field - number))
      return Expect(false, "unknown field in type definition");
    number += static_cast<std::int64_t>(*delta);
    if (auto s = field(static_cast<int>(number)); !s) return s;
  }
}

Lib::Status ParseCommonType(Cursor& c, ArrayDefinition& def) {
  return ParseStruct(c, 1, [&](int field) -> Lib::Status {
    if (field == 0) {  // name: skipped
      auto n = c.Unsigned();
      if (!n) return std::unexpected(n.error());
      auto name = c.Take(*n);
      if (!name) return std::unexpected(name.error());
      return {};
    }
    auto id = c.Signed();
    if (!id) return std::unexpected(id.error());
    def.type = *id;
    return {};
  });
}

Lib::Status ParseArrayType(Cursor& c, ArrayDefinition& def) {
  return ParseStruct(c, 2, [&](int field) -> Lib::Status {
    if (field == 0) return ParseCommonType(c, def);
    auto v = c.Signed();
    if (!v) return std::unexpected(v.error());
    (field == 1 ? def.elem : def.length) = *v;
    return {};
  });
}

// Accepts a definition of an array of 32 unsigned integers; returns the type
// number that digest records then carry.
Lib::Result<std::int64_t> ParseTypeDefinition(Cursor& c, std::int64_t message_type) {
  ArrayDefinition def;
  bool is_array = false;
  auto s = ParseStruct(c, 0, [&](int) {
    is_array = true;
    return ParseArrayType(c, def);
  });
  if (!s) return std::unexpected(s.error());
  if (!is_array || def.elem != kUintKind || def.length != static_cast<std::int64_t>(kDigestSize) || def.type <= 0 ||
      message_type != -def.type || !c.Done())
    return Lib::Fail("record stream: unsupported type definition");
  return def.type;
}

// Type number and singleton marker at the start of a value message.
Lib::Status ExpectValueHead(Cursor& c, std::int64_t type, const char* what) {
  auto t = c.Signed();
  if (!t) return std::unexpected(t.error());
  if (*t != type)
    return Lib::Fail(std::string("record stream: expected ") + what + ", found type " + std::to_string(*t));
  auto marker = c.Unsigned();
  if (!marker) return std::unexpected(marker.error());
  return Expect(*marker == kSingleton, "bad value marker");
}

}  // namespace

void AppendUnsigned(std::string& out, std::uint64_t value) {
  if (value < 0x80) {
    out += static_cast<char>(value);
    return;
  }
  char bytes[8];
  int n = 0;
  for (std::uint64_t v = value; v != 0; v >>= 8) bytes[n++] = static_cast<char>(v & 0xff);
  out += static_cast<char>(256 - n);
  while (n > 0) out += bytes[--n];
}

void AppendSigned(std::string& out, std::int64_t value) { AppendUnsigned(out, ZigZag(value)); }

// --- writer ------------------------------------------------------------------

RecordWriter::RecordWriter(Sink sink) : sink_(std::move(sink)) {}

Lib::Status RecordWriter::putMessage(std::string_view head, std::string_view tail) {
  std::string prefix;
  AppendUnsigned(prefix, head.size() + tail.size());
  prefix += head;
  if (auto s = sink_(prefix); !s) return s;
  // Large payloads go out as they are, without another copy.
  if (!tail.empty()) return sink_(tail);
  return {};
}

Lib::Status RecordWriter::PutBytes(std::string_view bytes) {
  std::string head;
  AppendSigned(head, kBytesType);
  head += static_cast<char>(kSingleton);
  AppendUnsigned(head, bytes.size());
  return putMessage(head, bytes);
}

Lib::Status RecordWriter::PutInt(std::int64_t value) {
  std::string body;
  AppendSigned(body, kIntType);
  body += static_cast<char>(kSingleton);
  AppendSigned(body, value);
  return putMessage(body);
}

Lib::Status RecordWriter::PutDigest(std::string_view digest) {
  if (digest.size() != kDigestSize) return Lib::Fail("record stream: digest must be 32 bytes");
  if (!type_defined_) {
    if (auto s = putMessage(TypeDefinition()); !s) return s;
    type_defined_ = true;
  }
  std::string body;
  AppendSigned(body, kDigestType);
  body += static_cast<char>(kSingleton);
  AppendUnsigned(body, kDigestSize);
  for (unsigned char b : digest) AppendUnsigned(body, b);
  return putMessage(body);
}

// --- reader ------------------------------------------------------------------

RecordReader::RecordReader(std::unique_ptr<std::istream> in, std::uint64_t size) : in_(std::move(in)), left_(size) {}

Lib::Result<RecordReader> RecordReader::Open(const std::filesystem::path& path) {
  // Opening a FIFO would wait for a writer, and a device has no end.
  std::error_code type_error;
  if (std::filesystem::status(path, type_error).type() != std::filesystem::file_type::regular && !type_error)
    return Lib::Fail("open " + path.string() + ": not a regular file");
  auto in = std::make_unique<std::ifstream>(path, std::ios::binary);
  if (!*in)
    return Lib::Fail("open " + path.string() + ": " + std::error_code(errno, std::generic_category()).message());
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return Lib::Fail("open " + path.string() + ": " + ec.message());
  return RecordReader(std::move(in), size);
}

RecordReader RecordReader::FromBytes(std::string bytes) {
  const auto size = bytes.size();
  return RecordReader(std::make_unique<std::istringstream>(std::move(bytes)), size);
}

Lib::Result<std::string> RecordReader::nextMessage() {
  // The length prefix is at most 9 bytes; read it byte by byte.
  std::string prefix;
  for (;;) {
    if (left_ == 0) return std::unexpected(Truncated().error());
    const int ch = in_->get();
    if (ch == std::char_traits<char>::eof()) return std::unexpected(Truncated().error());
    --left_;
    prefix += static_cast<char>(ch);
    const auto first = static_cast<std::uint8_t>(prefix[0]);
    const std::size_t need = first < 0x80 ? 1 : 1 + (256u - first);
    if (first >= 0x80 && first < 0xf8) return Lib::Fail("record stream: bad integer length byte");
    if (prefix.size() == need) break;
  }
  Cursor c(prefix);
  auto length = c.Unsigned();
  if (!length) return std::unexpected(length.error());
  if (*length == 0) return Lib::Fail("record stream: empty message");
  if (*length > left_) return std::unexpected(Truncated().error());
  bool read = false;
  std::string message = Lib::FillString(*length, [&](char* p, std::size_t n) {
    read = static_cast<bool>(in_->read(p, static_cast<std::streamsize>(n)));
    return n;
  });
  if (!read) return std::unexpected(Truncated().error());
  left_ -= *length;
  if (tap_) {
    tap_(prefix);
    tap_(message);
  }
  return message;
}

Lib::Result<std::string> RecordReader::Bytes() {
  auto message = nextMessage();
  if (!message) return std::unexpected(message.error());
  Cursor c(*message);
  if (auto s = ExpectValueHead(c, kBytesType, "byte string"); !s) return std::unexpected(s.error());
  auto n = c.Unsigned();
  if (!n) return std::unexpected(n.error());
  auto bytes = c.Take(*n);
  if (!bytes) return std::unexpected(bytes.error());
  if (auto s = Expect(c.Done(), "trailing bytes in byte string"); !s) return std::unexpected(s.error());
  return std::string(*bytes);
}

Lib::Result<std::int64_t> RecordReader::Int() {
  auto message = nextMessage();
  if (!message) return std::unexpected(message.error());
  Cursor c(*message);
  if (auto s = ExpectValueHead(c, kIntType, "integer"); !s) return std::unexpected(s.error());
  auto v = c.Signed();
  if (!v) return std::unexpected(v.error());
  if (auto s = Expect(c.Done(), "trailing bytes in integer"); !s) return std::unexpected(s.error());
  return *v;
}

Lib::Result<std::string> RecordReader::Digest() {
  if (digest_type_ == 0) {
    auto message = nextMessage();
    if (!message) return std::unexpected(message.error());
    Cursor c(*message);
    auto type = c.Signed();
    if (!type) return std::unexpected(type.error());
    if (*type >= 0) return Lib::Fail("record stream: expected type definition, found type " + std::to_string(*type));
    auto defined = ParseTypeDefinition(c, *type);
    if (!defined) return std::unexpected(defined.error());
    digest_type_ = *defined;
  }
  auto message = nextMessage();
  if (!message) return std::unexpected(message.error());
  Cursor c(*message);
  if (auto s = ExpectValueHead(c, digest_type_, "digest"); !s) return std::unexpected(s.error());
  auto count = c.Unsigned();
  if (!count) return std::unexpected(count.error());
  if (*count != kDigestSize) return Lib::Fail("record stream: digest must have 32 elements");
  std::string digest;
  for (std::size_t i = 0; i < kDigestSize; ++i) {
    auto b = c.Unsigned();
    if (!b) return std::unexpected(b.error());
    if (*b > 0xff) return Lib::Fail("record stream: digest element out of range");
    digest += static_cast<char>(*b);
  }
  if (auto s = Expect(c.Done(), "trailing bytes in digest"); !s) return std::unexpected(s.error());
  return digest;
}

}  // namespace Core
