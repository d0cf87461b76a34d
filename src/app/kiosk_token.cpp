#include "app/kiosk_token.h"

#include <nlohmann/json.hpp>

#include "lib/cipher.h"
#include "lib/file_io.h"
#include "lib/random_text.h"
#include "lib/user_folders.h"

namespace app {

namespace {

constexpr std::size_t kSaltBytes = 16;
constexpr long kKeyIterations = 100000;
constexpr std::uint64_t kLongestTokenFile = 16 << 10;

// The kept record as JSON, or null when it cannot be read.
nlohmann::json ReadKept(const std::filesystem::path& file) {
  auto text = Lib::ReadWholeFile(file, kLongestTokenFile);
  if (!text) return nullptr;
  auto kept = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
  return kept.is_object() ? kept : nlohmann::json();
}

std::string TextOf(const nlohmann::json& kept, const char* key) {
  auto at = kept.is_object() ? kept.find(key) : kept.end();
  return at != kept.end() && at->is_string() ? at->get<std::string>() : std::string();
}

// What the check covers: the view the token belongs to and its cipher text.
std::string CheckOf(const KioskTokenSeal& seal, const std::string& enciphered) {
  return Lib::HmacSha256(seal.check_key, seal.view + '\n' + enciphered);
}

}  // namespace

Lib::Result<std::filesystem::path> KioskTokenFile() {
  auto folder = Lib::UserFolder(Lib::UserFolderKind::State);
  if (!folder) return std::unexpected(folder.error());
  return *folder / "kiosk-token.json";
}

Lib::Result<KioskTokenSeal> OpenKioskTokenSeal(const std::filesystem::path& file, const std::string& view,
                                               const std::string& password) {
  KioskTokenSeal seal{file, view, {}, {}, {}};
  auto kept = ReadKept(file);
  if (TextOf(kept, "File") == view) {
    if (auto salt = Lib::Base64Decode(TextOf(kept, "Salt")); salt && salt->size() == kSaltBytes) seal.salt = *salt;
  }
  if (seal.salt.empty()) {
    auto salt = Lib::GenerateRandomByte(kSaltBytes);
    if (!salt) return std::unexpected(salt.error());
    seal.salt = std::move(*salt);
  }
  auto key = Lib::CryptPasswd(seal.salt, password, kKeyIterations);
  if (!key) return std::unexpected(key.error());
  // Two keys from one: the cipher's and the check's never coincide.
  seal.cipher_key = Lib::HmacSha256(*key, "kiosk token cipher");
  seal.check_key = Lib::HmacSha256(*key, "kiosk token check");
  return seal;
}

std::string RecalledKioskToken(const KioskTokenSeal& seal) {
  auto kept = ReadKept(seal.file);
  if (TextOf(kept, "File") != seal.view) return {};
  auto salt = Lib::Base64Decode(TextOf(kept, "Salt"));
  auto enciphered = Lib::Base64Decode(TextOf(kept, "Token"));
  auto check = Lib::Base64Decode(TextOf(kept, "Check"));
  if (!salt || *salt != seal.salt || !enciphered || !check) return {};
  if (!Lib::ConstantTimeEqual(*check, CheckOf(seal, *enciphered))) return {};
  auto token = Lib::DecryptData(seal.cipher_key, *enciphered);
  return token ? *token : std::string();
}

Lib::Status RememberKioskToken(const KioskTokenSeal& seal, const std::string& token) {
  auto enciphered = Lib::EncryptData(seal.cipher_key, token);
  if (!enciphered) return std::unexpected(enciphered.error());
  nlohmann::json kept = {{"File", seal.view},
                         {"Salt", Lib::Base64Encode(seal.salt)},
                         {"Token", Lib::Base64Encode(*enciphered)},
                         {"Check", Lib::Base64Encode(CheckOf(seal, *enciphered))}};
  if (auto made = Lib::CreateUserFolder(seal.file.parent_path()); !made) return made;
  auto out = Lib::ReplacingFile::Create(seal.file);
  if (!out) return std::unexpected(out.error());
  if (auto written = out->Write(kept.dump()); !written) return written;
  return out->Commit();
}

}  // namespace app
