#include "core/stream_seal.h"

#include "lib/cipher.h"

namespace Core {

Lib::Status StreamSeal::Put(RecordWriter& writer, std::string_view key) const {
  return writer.PutDigest(Lib::HmacSha256(key, bytes_));
}

Lib::Status StreamSeal::Check(RecordReader& reader, std::string_view key) const {
  if (reader.AtEnd()) return {};  // written before files were sealed
  auto stored = reader.Digest();
  if (!stored || !Lib::ConstantTimeEqual(*stored, Lib::HmacSha256(key, bytes_))) return Lib::Fail(kDamagedFile);
  return {};
}

}  // namespace Core
