#include "core/project_file.h"

#include "core/format_checks.h"
#include "core/record_stream.h"
#include "core/stream_seal.h"
#include "core/try.h"
#include "lib/app_keys.h"
#include "lib/cipher.h"
#include "lib/digested_encryption.h"
#include "lib/random_text.h"

namespace Core {

namespace {

constexpr std::string_view kKindTag = "QOVE";
constexpr const char* kNotAProject = "不是工程文件";

Lib::Status WriteRecords(const KeyMaterial& k, RecordWriter& w, StreamSeal& seal, std::string_view db_image,
                         std::string_view view_data) {
  DALVERO_TRY(local_key_record, Lib::EncryptData(k.programDesKey, k.localPrivateKey));
  DALVERO_TRY(salt, Lib::GenerateRandomByte(16));
  auto generator = TimeSeededGenerator();
  const int app_index = DrawBelow(generator, Lib::AppRsaKeyCount());
  DALVERO_TRY(app_key, AppRsaKey(app_index));
  DALVERO_TRY(file_key, Lib::CryptPasswd(*salt, k.documentKey, -1));

  const IdentityTexts& id = Identity();
  const std::pair<std::string_view, std::string_view> identity_records[] = {
      {*file_key, kKindTag},     {*file_key, id.programName}, {Lib::ProgramKey(), Lib::kFormatVersion},
      {*file_key, id.makerMark}, {*file_key, id.owner},       {*file_key, id.site},
      {*file_key, id.report}};
  for (auto [key, text] : identity_records) {
    DALVERO_TRY(record, Lib::EncryptData(key, text));
    DALVERO_TRY_STATUS(w.PutBytes(*record));
  }
  DALVERO_TRY_STATUS(w.PutInt(app_index));
  DALVERO_TRY_STATUS(w.PutBytes(*local_key_record));

  DALVERO_TRY(local_public, Lib::PEM2PublicKey(k.localPublicKey));
  DALVERO_TRY(document_key_record, Lib::EncryptRSAData(*local_public, k.documentKey));
  DALVERO_TRY_STATUS(w.PutBytes(*document_key_record));
  DALVERO_TRY(salt_record, Lib::EncryptRSAData(*app_key, *salt));
  DALVERO_TRY_STATUS(w.PutBytes(*salt_record));

  for (std::string_view text : {std::string_view(k.serverKey), std::string_view(k.displayPrivateKey), view_data}) {
    DALVERO_TRY(record, Lib::EncryptData(*file_key, text));
    DALVERO_TRY_STATUS(w.PutBytes(*record));
  }

  DALVERO_TRY(local_private, Lib::PEM2PrivateKey(k.localPrivateKey));
  DALVERO_TRY(db_record, Lib::EncryptAndDigest(*file_key, db_image));
  DALVERO_TRY(signature, Lib::SignDigest(db_record->digest, *local_private));
  DALVERO_TRY(signature_record, Lib::EncryptData(*file_key, *signature));
  DALVERO_TRY_STATUS(w.PutBytes(*signature_record));
  DALVERO_TRY_STATUS(w.PutDigest(db_record->digest));
  seal.Close();
  DALVERO_TRY_STATUS(w.PutBytes(db_record->enciphered));
  return seal.Put(w, *file_key);
}

Lib::Result<ProjectContents> ReadRecords(const std::filesystem::path& path) {
  DALVERO_TRY(r, RecordReader::Open(path));
  StreamSeal seal;
  r->SetTap([&seal](std::string_view bytes) { seal.Add(bytes); });
  // A file that does not even start as a record stream is some other file.
  auto kind_record = r->Bytes();
  if (!kind_record) return Lib::Fail(kNotAProject);
  DALVERO_TRY(name_record, r->Bytes());
  // A view code file is a record stream too; its noise must not be read as
  // a version or a key.
  if (IsViewCodeSecondRecord(*name_record)) return Lib::Fail(kNotAProject);
  DALVERO_TRY(version_record, r->Bytes());
  DALVERO_TRY(version, Lib::DecryptData(Lib::ProgramKey(), *version_record));
  DALVERO_TRY_STATUS(CheckFormatVersion(*version, kNotAProject));
  DALVERO_TRY(maker_record, r->Bytes());
  DALVERO_TRY(owner_record, r->Bytes());
  DALVERO_TRY(site_record, r->Bytes());
  DALVERO_TRY(report_record, r->Bytes());
  DALVERO_TRY(app_index, r->Int());

  // A version without a program key fails here with the cipher's key error.
  DALVERO_TRY(local_key_record, r->Bytes());
  DALVERO_TRY(local_pem, Lib::DecryptData(Lib::ProgramKey(*version), *local_key_record));
  DALVERO_TRY(writer_key, ParseCarriedPrivateKey(*local_pem));
  DALVERO_TRY(document_key_record, r->Bytes());
  DALVERO_TRY(document_key, Lib::DecryptRSAData(*writer_key, *document_key_record));
  DALVERO_TRY(salt_record, r->Bytes());
  DALVERO_TRY(app_key, AppRsaKey(*app_index));
  DALVERO_TRY(salt, Lib::DecryptRSAData(*app_key, *salt_record));
  DALVERO_TRY(file_key, Lib::CryptPasswd(*salt, *document_key, -1));

  const IdentityTexts& id = Identity();
  DALVERO_TRY_STATUS(ExpectIdentity(*file_key, *kind_record, kKindTag, "未知文件类型"));
  DALVERO_TRY_STATUS(ExpectIdentity(*file_key, *name_record, id.programName, "未知程序文件"));
  DALVERO_TRY_STATUS(ExpectIdentity(*file_key, *maker_record, id.makerMark, "未知程序版权"));
  DALVERO_TRY_STATUS(ExpectIdentity(*file_key, *owner_record, id.owner, "未知程序所有"));
  DALVERO_TRY_STATUS(ExpectIdentity(*file_key, *site_record, id.site, "未知程序网站"));
  DALVERO_TRY_STATUS(ExpectIdentity(*file_key, *report_record, id.report, "未知程序报告邮箱"));

  ProjectContents contents;
  DALVERO_TRY(server_key_record, r->Bytes());
  DALVERO_TRY(server_key, Lib::DecryptData(*file_key, *server_key_record));
  DALVERO_TRY(display_key_record, r->Bytes());
  DALVERO_TRY(display_pem, Lib::DecryptData(*file_key, *display_key_record));
  DALVERO_TRY(display_key, Lib::PEM2PrivateKey(*display_pem));
  DALVERO_TRY(view_record, r->Bytes());
  DALVERO_TRY(view_data, Lib::DecryptData(*file_key, *view_record));
  DALVERO_TRY(signature_record, r->Bytes());
  DALVERO_TRY(signature, Lib::DecryptData(*file_key, *signature_record));
  DALVERO_TRY(digest, r->Digest());
  seal.Close();
  DALVERO_TRY(db_record, r->Bytes());
  DALVERO_TRY_STATUS(Lib::CheckSignature(*db_record, *signature, *digest, *writer_key));
  DALVERO_TRY_STATUS(seal.Check(*r, *file_key));
  DALVERO_TRY_STATUS(Lib::DecryptDataInPlace(*file_key, *db_record));

  return ProjectContents{std::move(*view_data), std::move(*db_record), std::move(*server_key)};
}

}  // namespace

Lib::Status WriteProjectFile(const KeyMaterial& keys, const std::filesystem::path& target, std::string_view db_image,
                             std::string_view view_data) {
  return WriteSealedFile(target, [&](RecordWriter& writer, StreamSeal& seal) {
    return WriteRecords(keys, writer, seal, db_image, view_data);
  });
}

Lib::Result<ProjectContents> ReadProjectFile(const std::filesystem::path& path) {
  return WithoutThrowing([&] { return ReadRecords(path); });
}

}  // namespace Core
