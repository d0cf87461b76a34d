#include "core/view_code_file.h"

#include <charconv>

#include "core/format_checks.h"
#include "core/record_stream.h"
#include "core/stream_seal.h"
#include "core/try.h"
#include "core/view_code_keys.h"
#include "lib/app_keys.h"
#include "lib/cipher.h"
#include "lib/random_text.h"

namespace Core {

namespace {

namespace keys = ViewCodeKeys;

constexpr std::string_view kKindTag = "QOVC";
constexpr const char* kNotAViewCode = "不是视图编码文件";
constexpr const char* kWrongPassword = "密码错误";

Lib::Result<long> ParseDecimal(std::string_view text) {
  unsigned long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value > 1'000'000'000UL)
    return Lib::Fail("invalid decimal number");
  return static_cast<long>(value);
}

Lib::Status WriteRecords(const KeyMaterial& k, RecordWriter& w, StreamSeal& seal, std::string_view db_image,
                         std::string_view view_data, std::string_view view_info, std::string_view password,
                         const Lib::XzSettings& compression) {
  auto generator = TimeSeededGenerator();
  const long d =
      keys::kMinPasswordIterations +
      DrawBelow(generator, static_cast<int>(keys::kMaxPasswordIterations - keys::kMinPasswordIterations + 1));
  DALVERO_TRY(b, keys::PasswordDigest(password, d));

  DALVERO_TRY(info_record, Lib::EncryptData(Lib::ProgramKey(), view_info));
  DALVERO_TRY_STATUS(w.PutBytes(*info_record));
  DALVERO_TRY(app_key_0, AppRsaKey(0));
  DALVERO_TRY(d_record, Lib::EncryptRSAData(*app_key_0, std::to_string(d)));
  DALVERO_TRY_STATUS(w.PutBytes(*d_record));

  const int e = DrawBelow(generator, Lib::AppRsaKeyCount());
  DALVERO_TRY(app_key_e, AppRsaKey(e));
  DALVERO_TRY(e_record, Lib::EncryptData(*b, std::to_string(e)));
  DALVERO_TRY_STATUS(w.PutBytes(*e_record));
  DALVERO_TRY(document_key_record, Lib::EncryptRSAData(*app_key_e, k.documentKey));
  DALVERO_TRY_STATUS(w.PutBytes(*document_key_record));

  DALVERO_TRY(l, keys::HeaderKey(k.documentKey, *b));
  for (std::string_view text : {std::string_view(k.displayPrivateKey), view_info}) {
    DALVERO_TRY(record, Lib::EncryptData(*l, text));
    DALVERO_TRY_STATUS(w.PutBytes(*record));
  }

  DALVERO_TRY(u, Lib::GenerateRandomByte(16));
  DALVERO_TRY(display_key, Lib::PEM2PrivateKey(k.displayPrivateKey));
  DALVERO_TRY(u_record, Lib::EncryptRSAData(*display_key, *u));
  DALVERO_TRY_STATUS(w.PutBytes(*u_record));
  DALVERO_TRY(body_key, keys::BodyKey(*u, *b));

  const IdentityTexts& id = Identity();
  for (std::string_view text :
       {kKindTag, id.programName, Lib::kFormatVersion, id.makerMark, id.owner, id.site, id.report}) {
    DALVERO_TRY(record, Lib::EncryptData(*l, text));
    DALVERO_TRY_STATUS(w.PutBytes(*record));
  }
  DALVERO_TRY(server_key_record, Lib::EncryptData(*body_key, k.serverKey));
  DALVERO_TRY_STATUS(w.PutBytes(*server_key_record));
  DALVERO_TRY(view_record, Lib::EncryptData(*body_key, view_data));
  DALVERO_TRY_STATUS(w.PutBytes(*view_record));

  DALVERO_TRY(signed_view, Lib::SignData(*view_record, *app_key_e));
  DALVERO_TRY(view_signature_record, Lib::EncryptData(*l, signed_view->signature));
  DALVERO_TRY_STATUS(w.PutBytes(*view_signature_record));
  DALVERO_TRY_STATUS(w.PutDigest(signed_view->digest));

  DALVERO_TRY(compressed, Lib::XzCompress(db_image, compression));
  const std::string a = keys::InnerDbKey(*body_key, *l);
  DALVERO_TRY(inner, Lib::EncryptData(a, *compressed));
  DALVERO_TRY(outer_key, keys::OuterDbKey(*u, *b, *body_key, a, e));
  DALVERO_TRY(db_record, Lib::EncryptData(*outer_key, *inner));

  DALVERO_TRY(signed_db, Lib::SignData(*db_record, *display_key));
  DALVERO_TRY(db_signature_record, Lib::EncryptData(*l, signed_db->signature));
  DALVERO_TRY_STATUS(w.PutBytes(*db_signature_record));
  DALVERO_TRY_STATUS(w.PutDigest(signed_db->digest));
  seal.Close();
  DALVERO_TRY_STATUS(w.PutBytes(*db_record));
  return seal.Put(w, *body_key);
}

// What the password digest `b` opens of records 3 to 5.
struct PasswordKeys {
  long e;
  Lib::RsaKey app_key_e;
  std::string l;  // the header key
  Lib::RsaKey display_key;
};

// A wrong password deciphers e to noise, or by chance to another key's
// index, which then opens neither the document key nor the display key;
// whichever step fails, it is the password.
Lib::Result<PasswordKeys> OpenWithPassword(std::string_view b, std::string_view e_record,
                                           std::string_view document_key_record, std::string_view display_key_record) {
  DALVERO_TRY(e_text, Lib::DecryptData(b, e_record));
  DALVERO_TRY(e, ParseDecimal(*e_text));
  DALVERO_TRY(app_key_e, AppRsaKey(*e));
  DALVERO_TRY(document_key, Lib::DecryptRSAData(*app_key_e, document_key_record));
  DALVERO_TRY(l, keys::HeaderKey(*document_key, b));
  DALVERO_TRY(display_pem, Lib::DecryptData(*l, display_key_record));
  DALVERO_TRY(display_key, ParseCarriedPrivateKey(*display_pem));
  return PasswordKeys{*e, std::move(*app_key_e), std::move(*l), std::move(*display_key)};
}

Lib::Result<DecryptViewCodeResult> ReadRecords(RecordReader& r, std::string_view password,
                                               const ViewCodeLimits& limits) {
  StreamSeal seal;
  r.SetTap([&seal](std::string_view bytes) { seal.Add(bytes); });
  // only for showing before the password is asked; a file that does not
  // start as a record stream is some other file
  if (!r.Bytes()) return Lib::Fail(kNotAViewCode);

  DALVERO_TRY(d_record, r.Bytes());
  DALVERO_TRY(app_key_0, AppRsaKey(0));
  auto d_text = Lib::DecryptRSAData(*app_key_0, *d_record);
  if (!d_text) return Lib::Fail(kNotAViewCode);
  DALVERO_TRY(d, ParseDecimal(*d_text));
  // Writers draw d in this range; anything else is not one of our files.
  if (*d < keys::kMinPasswordIterations || *d > keys::kMaxPasswordIterations)
    return Lib::Fail("view code: iteration count out of range");
  DALVERO_TRY(b, keys::PasswordDigest(password, *d));

  DALVERO_TRY(e_record, r.Bytes());
  DALVERO_TRY(document_key_record, r.Bytes());
  DALVERO_TRY(display_key_record, r.Bytes());
  auto opened = OpenWithPassword(*b, *e_record, *document_key_record, *display_key_record);
  if (!opened) return Lib::Fail(kWrongPassword);
  const auto& [e, app_key_e, l, display_key] = *opened;

  DecryptViewCodeResult result;
  DALVERO_TRY(view_info_record, r.Bytes());
  DALVERO_TRY(view_info, Lib::DecryptData(l, *view_info_record));
  result.ViewInfo = std::move(*view_info);

  DALVERO_TRY(u_record, r.Bytes());
  DALVERO_TRY(u, Lib::DecryptRSAData(display_key, *u_record));
  DALVERO_TRY(body_key, keys::BodyKey(*u, *b));

  const IdentityTexts& id = Identity();
  DALVERO_TRY(kind_record, r.Bytes());
  DALVERO_TRY_STATUS(ExpectIdentity(l, *kind_record, kKindTag, "未知文件类型"));
  DALVERO_TRY(name_record, r.Bytes());
  DALVERO_TRY_STATUS(ExpectIdentity(l, *name_record, id.programName, "未知程序文件"));
  DALVERO_TRY(version_record, r.Bytes());
  DALVERO_TRY(version, Lib::DecryptData(l, *version_record));
  DALVERO_TRY_STATUS(CheckFormatVersion(*version, kNotAViewCode));
  // Only versions with a program key exist; an older number is a damaged file.
  if (Lib::ProgramKey(*version).empty()) return Lib::Fail("view code: unsupported format version");
  DALVERO_TRY(maker_record, r.Bytes());
  DALVERO_TRY_STATUS(ExpectIdentity(l, *maker_record, id.makerMark, "未知程序所有邮箱"));
  DALVERO_TRY(owner_record, r.Bytes());
  DALVERO_TRY_STATUS(ExpectIdentity(l, *owner_record, id.owner, "未知程序所有邮箱"));
  DALVERO_TRY(site_record, r.Bytes());
  DALVERO_TRY_STATUS(ExpectIdentity(l, *site_record, id.site, "未知程序官网地址"));
  DALVERO_TRY(report_record, r.Bytes());
  DALVERO_TRY_STATUS(ExpectIdentity(l, *report_record, id.report, "未知问题报告地址"));

  DALVERO_TRY(server_key_record, r.Bytes());
  DALVERO_TRY(server_key, Lib::DecryptData(*body_key, *server_key_record));
  result.ServerKey = std::move(*server_key);

  DALVERO_TRY(view_record, r.Bytes());
  DALVERO_TRY(view_signature_record, r.Bytes());
  DALVERO_TRY(view_signature, Lib::DecryptData(l, *view_signature_record));
  DALVERO_TRY(view_digest, r.Digest());
  DALVERO_TRY_STATUS(Lib::CheckSignature(*view_record, *view_signature, *view_digest, app_key_e));
  DALVERO_TRY(view_data, Lib::DecryptData(*body_key, *view_record));
  result.ViewData = std::move(*view_data);

  DALVERO_TRY(db_signature_record, r.Bytes());
  DALVERO_TRY(db_signature, Lib::DecryptData(l, *db_signature_record));
  DALVERO_TRY(db_digest, r.Digest());
  seal.Close();
  DALVERO_TRY(db_record, r.Bytes());
  DALVERO_TRY_STATUS(Lib::CheckSignature(*db_record, *db_signature, *db_digest, display_key));
  DALVERO_TRY_STATUS(seal.Check(r, *body_key));

  const std::string a = keys::InnerDbKey(*body_key, l);
  DALVERO_TRY(outer_key, keys::OuterDbKey(*u, *b, *body_key, a, static_cast<int>(e)));
  DALVERO_TRY_STATUS(Lib::DecryptDataInPlace(*outer_key, *db_record));
  DALVERO_TRY_STATUS(Lib::DecryptDataInPlace(a, *db_record));
  DALVERO_TRY(db_image, Lib::XzDecompress(*db_record, limits.maxDbImage));
  result.DbData = std::move(*db_image);
  return result;
}

}  // namespace

Lib::Status WriteViewCodeFile(const KeyMaterial& keys, const std::filesystem::path& target, std::string_view db_image,
                              std::string_view view_data, std::string_view view_info, std::string_view password,
                              const Lib::XzSettings& compression) {
  return WriteSealedFile(target, [&](RecordWriter& writer, StreamSeal& seal) {
    return WriteRecords(keys, writer, seal, db_image, view_data, view_info, password, compression);
  });
}

Lib::Result<DecryptViewCodeResult> ImportViewCode(const std::filesystem::path& file, std::string_view password,
                                                   const ViewCodeLimits& limits) {
  auto reader = RecordReader::Open(file);
  if (!reader) return std::unexpected(reader.error());
  return WithoutThrowing([&] { return ReadRecords(*reader, password, limits); });
}

Lib::Result<std::string> ReadViewCodeInfo(const std::filesystem::path& file) {
  DALVERO_TRY(reader, RecordReader::Open(file));
  DALVERO_TRY(info_record, reader->Bytes());
  return Lib::DecryptData(Lib::ProgramKey(), *info_record);
}

}  // namespace Core
