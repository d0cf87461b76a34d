#include "core/view_code_file.h"

#include <charconv>

#include "core/format_checks.h"
#include "core/record_stream.h"
#include "core/stream_seal.h"
#include "core/view_code_keys.h"
#include "core/without_throwing.h"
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
  auto b = keys::PasswordDigest(password, d);
  if (!b) return std::unexpected(b.error());

  auto info_record = Lib::EncryptData(Lib::ProgramKey(), view_info);
  if (!info_record) return std::unexpected(info_record.error());
  if (auto put = w.PutBytes(*info_record); !put) return std::unexpected(put.error());
  auto app_key_0 = AppRsaKey(0);
  if (!app_key_0) return std::unexpected(app_key_0.error());
  auto d_record = Lib::EncryptRSAData(*app_key_0, std::to_string(d));
  if (!d_record) return std::unexpected(d_record.error());
  if (auto put = w.PutBytes(*d_record); !put) return std::unexpected(put.error());

  const int e = DrawBelow(generator, Lib::AppRsaKeyCount());
  auto app_key_e = AppRsaKey(e);
  if (!app_key_e) return std::unexpected(app_key_e.error());
  auto e_record = Lib::EncryptData(*b, std::to_string(e));
  if (!e_record) return std::unexpected(e_record.error());
  if (auto put = w.PutBytes(*e_record); !put) return std::unexpected(put.error());
  auto document_key_record = Lib::EncryptRSAData(*app_key_e, k.documentKey);
  if (!document_key_record) return std::unexpected(document_key_record.error());
  if (auto put = w.PutBytes(*document_key_record); !put) return std::unexpected(put.error());

  auto l = keys::HeaderKey(k.documentKey, *b);
  if (!l) return std::unexpected(l.error());
  for (std::string_view text : {std::string_view(k.displayPrivateKey), view_info}) {
    auto record = Lib::EncryptData(*l, text);
    if (!record) return std::unexpected(record.error());
    if (auto put = w.PutBytes(*record); !put) return std::unexpected(put.error());
  }

  auto u = Lib::GenerateRandomByte(16);
  if (!u) return std::unexpected(u.error());
  auto display_key = Lib::PEM2PrivateKey(k.displayPrivateKey);
  if (!display_key) return std::unexpected(display_key.error());
  auto u_record = Lib::EncryptRSAData(*display_key, *u);
  if (!u_record) return std::unexpected(u_record.error());
  if (auto put = w.PutBytes(*u_record); !put) return std::unexpected(put.error());
  auto body_key = keys::BodyKey(*u, *b);
  if (!body_key) return std::unexpected(body_key.error());

  const IdentityTexts& id = Identity();
  for (std::string_view text :
       {kKindTag, id.programName, Lib::kFormatVersion, id.makerMark, id.owner, id.site, id.report}) {
    auto record = Lib::EncryptData(*l, text);
    if (!record) return std::unexpected(record.error());
    if (auto put = w.PutBytes(*record); !put) return std::unexpected(put.error());
  }
  auto server_key_record = Lib::EncryptData(*body_key, k.serverKey);
  if (!server_key_record) return std::unexpected(server_key_record.error());
  if (auto put = w.PutBytes(*server_key_record); !put) return std::unexpected(put.error());
  auto view_record = Lib::EncryptData(*body_key, view_data);
  if (!view_record) return std::unexpected(view_record.error());
  if (auto put = w.PutBytes(*view_record); !put) return std::unexpected(put.error());

  auto signed_view = Lib::SignData(*view_record, *app_key_e);
  if (!signed_view) return std::unexpected(signed_view.error());
  auto view_signature_record = Lib::EncryptData(*l, signed_view->signature);
  if (!view_signature_record) return std::unexpected(view_signature_record.error());
  if (auto put = w.PutBytes(*view_signature_record); !put) return std::unexpected(put.error());
  if (auto put = w.PutDigest(signed_view->digest); !put) return std::unexpected(put.error());

  auto compressed = Lib::XzCompress(db_image, compression);
  if (!compressed) return std::unexpected(compressed.error());
  const std::string a = keys::InnerDbKey(*body_key, *l);
  auto inner = Lib::EncryptData(a, *compressed);
  if (!inner) return std::unexpected(inner.error());
  auto outer_key = keys::OuterDbKey(*u, *b, *body_key, a, e);
  if (!outer_key) return std::unexpected(outer_key.error());
  auto db_record = Lib::EncryptData(*outer_key, *inner);
  if (!db_record) return std::unexpected(db_record.error());

  auto signed_db = Lib::SignData(*db_record, *display_key);
  if (!signed_db) return std::unexpected(signed_db.error());
  auto db_signature_record = Lib::EncryptData(*l, signed_db->signature);
  if (!db_signature_record) return std::unexpected(db_signature_record.error());
  if (auto put = w.PutBytes(*db_signature_record); !put) return std::unexpected(put.error());
  if (auto put = w.PutDigest(signed_db->digest); !put) return std::unexpected(put.error());
  seal.Close();
  if (auto put = w.PutBytes(*db_record); !put) return std::unexpected(put.error());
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
  auto e_text = Lib::DecryptData(b, e_record);
  if (!e_text) return std::unexpected(e_text.error());
  auto e = ParseDecimal(*e_text);
  if (!e) return std::unexpected(e.error());
  auto app_key_e = AppRsaKey(*e);
  if (!app_key_e) return std::unexpected(app_key_e.error());
  auto document_key = Lib::DecryptRSAData(*app_key_e, document_key_record);
  if (!document_key) return std::unexpected(document_key.error());
  auto l = keys::HeaderKey(*document_key, b);
  if (!l) return std::unexpected(l.error());
  auto display_pem = Lib::DecryptData(*l, display_key_record);
  if (!display_pem) return std::unexpected(display_pem.error());
  auto display_key = ParseCarriedPrivateKey(*display_pem);
  if (!display_key) return std::unexpected(display_key.error());
  return PasswordKeys{*e, std::move(*app_key_e), std::move(*l), std::move(*display_key)};
}

Lib::Result<DecryptViewCodeResult> ReadRecords(RecordReader& r, std::string_view password,
                                               const ViewCodeLimits& limits) {
  StreamSeal seal;
  r.SetTap([&seal](std::string_view bytes) { seal.Add(bytes); });
  // only for showing before the password is asked; a file that does not
  // start as a record stream is some other file
  if (!r.Bytes()) return Lib::Fail(kNotAViewCode);

  auto d_record = r.Bytes();
  if (!d_record) return std::unexpected(d_record.error());
  auto app_key_0 = AppRsaKey(0);
  if (!app_key_0) return std::unexpected(app_key_0.error());
  auto d_text = Lib::DecryptRSAData(*app_key_0, *d_record);
  if (!d_text) return Lib::Fail(kNotAViewCode);
  auto d = ParseDecimal(*d_text);
  if (!d) return std::unexpected(d.error());
  // Writers draw d in this range; anything else is not one of our files.
  if (*d < keys::kMinPasswordIterations || *d > keys::kMaxPasswordIterations)
    return Lib::Fail("view code: iteration count out of range");
  auto b = keys::PasswordDigest(password, *d);
  if (!b) return std::unexpected(b.error());

  auto e_record = r.Bytes();
  if (!e_record) return std::unexpected(e_record.error());
  auto document_key_record = r.Bytes();
  if (!document_key_record) return std::unexpected(document_key_record.error());
  auto display_key_record = r.Bytes();
  if (!display_key_record) return std::unexpected(display_key_record.error());
  auto opened = OpenWithPassword(*b, *e_record, *document_key_record, *display_key_record);
  if (!opened) return Lib::Fail(kWrongPassword);
  const auto& [e, app_key_e, l, display_key] = *opened;

  DecryptViewCodeResult result;
  auto view_info_record = r.Bytes();
  if (!view_info_record) return std::unexpected(view_info_record.error());
  auto view_info = Lib::DecryptData(l, *view_info_record);
  if (!view_info) return std::unexpected(view_info.error());
  result.ViewInfo = std::move(*view_info);

  auto u_record = r.Bytes();
  if (!u_record) return std::unexpected(u_record.error());
  auto u = Lib::DecryptRSAData(display_key, *u_record);
  if (!u) return std::unexpected(u.error());
  auto body_key = keys::BodyKey(*u, *b);
  if (!body_key) return std::unexpected(body_key.error());

  const IdentityTexts& id = Identity();
  auto kind_record = r.Bytes();
  if (!kind_record) return std::unexpected(kind_record.error());
  if (auto checked = ExpectIdentity(l, *kind_record, kKindTag, "未知文件类型"); !checked)
    return std::unexpected(checked.error());
  auto name_record = r.Bytes();
  if (!name_record) return std::unexpected(name_record.error());
  if (auto checked = ExpectIdentity(l, *name_record, id.programName, "未知程序文件"); !checked)
    return std::unexpected(checked.error());
  auto version_record = r.Bytes();
  if (!version_record) return std::unexpected(version_record.error());
  auto version = Lib::DecryptData(l, *version_record);
  if (!version) return std::unexpected(version.error());
  if (auto checked = CheckFormatVersion(*version, kNotAViewCode); !checked) return std::unexpected(checked.error());
  // Only versions with a program key exist; an older number is a damaged file.
  if (Lib::ProgramKey(*version).empty()) return Lib::Fail("view code: unsupported format version");
  auto maker_record = r.Bytes();
  if (!maker_record) return std::unexpected(maker_record.error());
  if (auto checked = ExpectIdentity(l, *maker_record, id.makerMark, "未知程序所有邮箱"); !checked)
    return std::unexpected(checked.error());
  auto owner_record = r.Bytes();
  if (!owner_record) return std::unexpected(owner_record.error());
  if (auto checked = ExpectIdentity(l, *owner_record, id.owner, "未知程序所有邮箱"); !checked)
    return std::unexpected(checked.error());
  auto site_record = r.Bytes();
  if (!site_record) return std::unexpected(site_record.error());
  if (auto checked = ExpectIdentity(l, *site_record, id.site, "未知程序官网地址"); !checked)
    return std::unexpected(checked.error());
  auto report_record = r.Bytes();
  if (!report_record) return std::unexpected(report_record.error());
  if (auto checked = ExpectIdentity(l, *report_record, id.report, "未知问题报告地址"); !checked)
    return std::unexpected(checked.error());

  auto server_key_record = r.Bytes();
  if (!server_key_record) return std::unexpected(server_key_record.error());
  auto server_key = Lib::DecryptData(*body_key, *server_key_record);
  if (!server_key) return std::unexpected(server_key.error());
  result.ServerKey = std::move(*server_key);

  auto view_record = r.Bytes();
  if (!view_record) return std::unexpected(view_record.error());
  auto view_signature_record = r.Bytes();
  if (!view_signature_record) return std::unexpected(view_signature_record.error());
  auto view_signature = Lib::DecryptData(l, *view_signature_record);
  if (!view_signature) return std::unexpected(view_signature.error());
  auto view_digest = r.Digest();
  if (!view_digest) return std::unexpected(view_digest.error());
  if (auto checked = Lib::CheckSignature(*view_record, *view_signature, *view_digest, app_key_e); !checked)
    return std::unexpected(checked.error());
  auto view_data = Lib::DecryptData(*body_key, *view_record);
  if (!view_data) return std::unexpected(view_data.error());
  result.ViewData = std::move(*view_data);

  auto db_signature_record = r.Bytes();
  if (!db_signature_record) return std::unexpected(db_signature_record.error());
  auto db_signature = Lib::DecryptData(l, *db_signature_record);
  if (!db_signature) return std::unexpected(db_signature.error());
  auto db_digest = r.Digest();
  if (!db_digest) return std::unexpected(db_digest.error());
  seal.Close();
  auto db_record = r.Bytes();
  if (!db_record) return std::unexpected(db_record.error());
  if (auto checked = Lib::CheckSignature(*db_record, *db_signature, *db_digest, display_key); !checked)
    return std::unexpected(checked.error());
  if (auto checked = seal.Check(r, *body_key); !checked) return std::unexpected(checked.error());

  const std::string a = keys::InnerDbKey(*body_key, l);
  auto outer_key = keys::OuterDbKey(*u, *b, *body_key, a, static_cast<int>(e));
  if (!outer_key) return std::unexpected(outer_key.error());
  if (auto deciphered = Lib::DecryptDataInPlace(*outer_key, *db_record); !deciphered)
    return std::unexpected(deciphered.error());
  if (auto deciphered = Lib::DecryptDataInPlace(a, *db_record); !deciphered) return std::unexpected(deciphered.error());
  auto db_image = Lib::XzDecompress(*db_record, limits.maxDbImage);
  if (!db_image) return std::unexpected(db_image.error());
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
  auto reader = RecordReader::Open(file);
  if (!reader) return std::unexpected(reader.error());
  auto info_record = reader->Bytes();
  if (!info_record) return std::unexpected(info_record.error());
  return Lib::DecryptData(Lib::ProgramKey(), *info_record);
}

}  // namespace Core
