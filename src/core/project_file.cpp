#include "core/project_file.h"

#include "core/format_checks.h"
#include "core/record_stream.h"
#include "core/stream_seal.h"
#include "core/without_throwing.h"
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
  auto local_key_record = Lib::EncryptData(k.programDesKey, k.localPrivateKey);
  if (!local_key_record) return std::unexpected(local_key_record.error());
  auto salt = Lib::GenerateRandomByte(16);
  if (!salt) return std::unexpected(salt.error());
  auto generator = TimeSeededGenerator();
  const int app_index = DrawBelow(generator, Lib::AppRsaKeyCount());
  auto app_key = AppRsaKey(app_index);
  if (!app_key) return std::unexpected(app_key.error());
  auto file_key = Lib::CryptPasswd(*salt, k.documentKey, -1);
  if (!file_key) return std::unexpected(file_key.error());

  const IdentityTexts& id = Identity();
  const std::pair<std::string_view, std::string_view> identity_records[] = {
      {*file_key, kKindTag},     {*file_key, id.programName}, {Lib::ProgramKey(), Lib::kFormatVersion},
      {*file_key, id.makerMark}, {*file_key, id.owner},       {*file_key, id.site},
      {*file_key, id.report}};
  for (auto [key, text] : identity_records) {
    auto record = Lib::EncryptData(key, text);
    if (!record) return std::unexpected(record.error());
    if (auto put = w.PutBytes(*record); !put) return std::unexpected(put.error());
  }
  if (auto put = w.PutInt(app_index); !put) return std::unexpected(put.error());
  if (auto put = w.PutBytes(*local_key_record); !put) return std::unexpected(put.error());

  auto local_public = Lib::PEM2PublicKey(k.localPublicKey);
  if (!local_public) return std::unexpected(local_public.error());
  auto document_key_record = Lib::EncryptRSAData(*local_public, k.documentKey);
  if (!document_key_record) return std::unexpected(document_key_record.error());
  if (auto put = w.PutBytes(*document_key_record); !put) return std::unexpected(put.error());
  auto salt_record = Lib::EncryptRSAData(*app_key, *salt);
  if (!salt_record) return std::unexpected(salt_record.error());
  if (auto put = w.PutBytes(*salt_record); !put) return std::unexpected(put.error());

  for (std::string_view text : {std::string_view(k.serverKey), std::string_view(k.displayPrivateKey), view_data}) {
    auto record = Lib::EncryptData(*file_key, text);
    if (!record) return std::unexpected(record.error());
    if (auto put = w.PutBytes(*record); !put) return std::unexpected(put.error());
  }

  auto local_private = Lib::PEM2PrivateKey(k.localPrivateKey);
  if (!local_private) return std::unexpected(local_private.error());
  auto db_record = Lib::EncryptAndDigest(*file_key, db_image);
  if (!db_record) return std::unexpected(db_record.error());
  auto signature = Lib::SignDigest(db_record->digest, *local_private);
  if (!signature) return std::unexpected(signature.error());
  auto signature_record = Lib::EncryptData(*file_key, *signature);
  if (!signature_record) return std::unexpected(signature_record.error());
  if (auto put = w.PutBytes(*signature_record); !put) return std::unexpected(put.error());
  if (auto put = w.PutDigest(db_record->digest); !put) return std::unexpected(put.error());
  seal.Close();
  if (auto put = w.PutBytes(db_record->enciphered); !put) return std::unexpected(put.error());
  return seal.Put(w, *file_key);
}

Lib::Result<ProjectContents> ReadRecords(const std::filesystem::path& path) {
  auto r = RecordReader::Open(path);
  if (!r) return std::unexpected(r.error());
  StreamSeal seal;
  r->SetTap([&seal](std::string_view bytes) { seal.Add(bytes); });
  // A file that does not even start as a record stream is some other file.
  auto kind_record = r->Bytes();
  if (!kind_record) return Lib::Fail(kNotAProject);
  auto name_record = r->Bytes();
  if (!name_record) return std::unexpected(name_record.error());
  // A view code file is a record stream too; its noise must not be read as
  // a version or a key.
  if (IsViewCodeSecondRecord(*name_record)) return Lib::Fail(kNotAProject);
  auto version_record = r->Bytes();
  if (!version_record) return std::unexpected(version_record.error());
  auto version = Lib::DecryptData(Lib::ProgramKey(), *version_record);
  if (!version) return std::unexpected(version.error());
  if (auto checked = CheckFormatVersion(*version, kNotAProject); !checked) return std::unexpected(checked.error());
  auto maker_record = r->Bytes();
  if (!maker_record) return std::unexpected(maker_record.error());
  auto owner_record = r->Bytes();
  if (!owner_record) return std::unexpected(owner_record.error());
  auto site_record = r->Bytes();
  if (!site_record) return std::unexpected(site_record.error());
  auto report_record = r->Bytes();
  if (!report_record) return std::unexpected(report_record.error());
  auto app_index = r->Int();
  if (!app_index) return std::unexpected(app_index.error());

  // A version without a program key fails here with the cipher's key error.
  auto local_key_record = r->Bytes();
  if (!local_key_record) return std::unexpected(local_key_record.error());
  auto local_pem = Lib::DecryptData(Lib::ProgramKey(*version), *local_key_record);
  if (!local_pem) return std::unexpected(local_pem.error());
  auto writer_key = ParseCarriedPrivateKey(*local_pem);
  if (!writer_key) return std::unexpected(writer_key.error());
  auto document_key_record = r->Bytes();
  if (!document_key_record) return std::unexpected(document_key_record.error());
  auto document_key = Lib::DecryptRSAData(*writer_key, *document_key_record);
  if (!document_key) return std::unexpected(document_key.error());
  auto salt_record = r->Bytes();
  if (!salt_record) return std::unexpected(salt_record.error());
  auto app_key = AppRsaKey(*app_index);
  if (!app_key) return std::unexpected(app_key.error());
  auto salt = Lib::DecryptRSAData(*app_key, *salt_record);
  if (!salt) return std::unexpected(salt.error());
  auto file_key = Lib::CryptPasswd(*salt, *document_key, -1);
  if (!file_key) return std::unexpected(file_key.error());

  const IdentityTexts& id = Identity();
  if (auto checked = ExpectIdentity(*file_key, *kind_record, kKindTag, "未知文件类型"); !checked)
    return std::unexpected(checked.error());
  if (auto checked = ExpectIdentity(*file_key, *name_record, id.programName, "未知程序文件"); !checked)
    return std::unexpected(checked.error());
  if (auto checked = ExpectIdentity(*file_key, *maker_record, id.makerMark, "未知程序版权"); !checked)
    return std::unexpected(checked.error());
  if (auto checked = ExpectIdentity(*file_key, *owner_record, id.owner, "未知程序所有"); !checked)
    return std::unexpected(checked.error());
  if (auto checked = ExpectIdentity(*file_key, *site_record, id.site, "未知程序网站"); !checked)
    return std::unexpected(checked.error());
  if (auto checked = ExpectIdentity(*file_key, *report_record, id.report, "未知程序报告邮箱"); !checked)
    return std::unexpected(checked.error());

  ProjectContents contents;
  auto server_key_record = r->Bytes();
  if (!server_key_record) return std::unexpected(server_key_record.error());
  auto server_key = Lib::DecryptData(*file_key, *server_key_record);
  if (!server_key) return std::unexpected(server_key.error());
  auto display_key_record = r->Bytes();
  if (!display_key_record) return std::unexpected(display_key_record.error());
  auto display_pem = Lib::DecryptData(*file_key, *display_key_record);
  if (!display_pem) return std::unexpected(display_pem.error());
  auto display_key = Lib::PEM2PrivateKey(*display_pem);
  if (!display_key) return std::unexpected(display_key.error());
  auto view_record = r->Bytes();
  if (!view_record) return std::unexpected(view_record.error());
  auto view_data = Lib::DecryptData(*file_key, *view_record);
  if (!view_data) return std::unexpected(view_data.error());
  auto signature_record = r->Bytes();
  if (!signature_record) return std::unexpected(signature_record.error());
  auto signature = Lib::DecryptData(*file_key, *signature_record);
  if (!signature) return std::unexpected(signature.error());
  auto digest = r->Digest();
  if (!digest) return std::unexpected(digest.error());
  seal.Close();
  auto db_record = r->Bytes();
  if (!db_record) return std::unexpected(db_record.error());
  if (auto checked = Lib::CheckSignature(*db_record, *signature, *digest, *writer_key); !checked)
    return std::unexpected(checked.error());
  if (auto checked = seal.Check(*r, *file_key); !checked) return std::unexpected(checked.error());
  if (auto deciphered = Lib::DecryptDataInPlace(*file_key, *db_record); !deciphered)
    return std::unexpected(deciphered.error());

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
