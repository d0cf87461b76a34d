#include "core/view_code_keys.h"

#include "lib/app_keys.h"
#include "lib/cipher.h"

namespace Core::ViewCodeKeys {

Lib::Result<std::string> PasswordDigest(std::string_view password, long d) {
  auto stretched = Lib::CryptPasswd(Lib::ProgramKey(), password, d);
  if (!stretched) return stretched;
  return Lib::Sha256(*stretched);
}

Lib::Result<std::string> HeaderKey(std::string_view document_key, std::string_view b) {
  return Lib::CryptPasswd(document_key, b, -1);
}

Lib::Result<std::string> BodyKey(std::string_view u, std::string_view b) { return Lib::CryptPasswd(u, b, -1); }

std::string InnerDbKey(std::string_view body_key, std::string_view header_key) {
  return Lib::Sha256(std::string(body_key) + std::string(header_key));
}

Lib::Result<std::string> OuterDbKey(std::string_view u, std::string_view b, std::string_view body_key,
                                    std::string_view inner_key, int e) {
  const auto r = static_cast<std::size_t>(e % 10);
  if (r >= body_key.size() || r >= inner_key.size()) return Lib::Fail("view code: key index out of range");
  const unsigned s = static_cast<unsigned char>(body_key[r]) + static_cast<unsigned char>(inner_key[r]);
  return Lib::CryptPasswd(u, b, static_cast<long>(s % 10) * 5000);
}

}  // namespace Core::ViewCodeKeys
