#include "core/stream_seal.h"

#include "core/without_throwing.h"
#include "lib/cipher.h"
#include "lib/file_io.h"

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

Lib::Status WriteSealedFile(const std::filesystem::path& target, const WriteSealedRecords& write) {
  return WithoutThrowing([&]() -> Lib::Status {
    auto file = Lib::ReplacingFile::Create(target);
    if (!file) return std::unexpected(file.error());
    StreamSeal seal;
    RecordWriter writer([&](std::string_view bytes) {
      seal.Add(bytes);
      return file->Write(bytes);
    });
    if (auto written = write(writer, seal); !written) return std::unexpected(written.error());
    return file->Commit();
  });
}

}  // namespace Core
