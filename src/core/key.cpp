#include "core/key.h"

#include "build_settings.h"
#include "core/project_file.h"
#include "core/view_code_file.h"
#include "lib/app_keys.h"
#include "lib/random_text.h"

namespace Core {

namespace {

struct PemPair {
  std::string private_pem;
  std::string public_pem;
};

Lib::Result<PemPair> NewPemPair() {
  auto key = Lib::GenerateRsaKey();
  if (!key) return std::unexpected(key.error());
  auto private_pem = Lib::PrivateKeyToPEM(*key);
  if (!private_pem) return std::unexpected(private_pem.error());
  auto public_pem = Lib::PublicKeyToPEM(*key);
  if (!public_pem) return std::unexpected(public_pem.error());
  return PemPair{std::move(*private_pem), std::move(*public_pem)};
}

}  // namespace

Lib::Result<KeyMaterial> NewKeyMaterial() {
  KeyMaterial k;
  auto local = NewPemPair();
  if (!local) return std::unexpected(local.error());
  k.localPrivateKey = std::move(local->private_pem);
  k.localPublicKey = std::move(local->public_pem);
  auto document_key = Lib::GenerateRandomByte(16);
  if (!document_key) return std::unexpected(document_key.error());
  k.documentKey = std::move(*document_key);
  auto display = NewPemPair();
  if (!display) return std::unexpected(display.error());
  k.displayPrivateKey = std::move(display->private_pem);
  k.displayPublicKey = std::move(display->public_pem);
  k.programDesKey = std::string(Lib::ProgramKey());
  return k;
}

KEY::KEY() : set_(std::make_shared<const KeyMaterial>()) {}

Lib::Status KEY::initAppKeys() {
  auto fresh = NewKeyMaterial();
  if (!fresh) return std::unexpected(fresh.error());
  replace(std::make_shared<const KeyMaterial>(std::move(*fresh)));
  return {};
}

void KEY::InitServerKey() {
  // Read-modify-write under the lock so a concurrent replacement is not lost.
  std::lock_guard lock(mu_);
  auto next = std::make_shared<KeyMaterial>(*set_);
  next->serverKey = BuildSettings::kDefaultServerKey;
  set_ = std::move(next);
}

std::shared_ptr<const KeyMaterial> KEY::Snapshot() const {
  std::lock_guard lock(mu_);
  return set_;
}

void KEY::replace(std::shared_ptr<const KeyMaterial> next) {
  std::lock_guard lock(mu_);
  set_ = std::move(next);
}

std::string KEY::GetServerKey() const { return Snapshot()->serverKey; }
std::string KEY::GetPrivateKeyPEM() const { return Snapshot()->localPrivateKey; }
std::string KEY::GetPublicKeyPEM() const { return Snapshot()->localPublicKey; }
std::string KEY::GetDisplayPrivateKeyPEM() const { return Snapshot()->displayPrivateKey; }
std::string KEY::GetDisplayPublicKeyPEM() const { return Snapshot()->displayPublicKey; }
std::string KEY::GetDocumentKey() const { return Snapshot()->documentKey; }
std::string KEY::GetProgramDesKey() const { return Snapshot()->programDesKey; }
Lib::Result<Lib::RsaKey> KEY::GetPrivateKey() const { return Lib::PEM2PrivateKey(Snapshot()->localPrivateKey); }
Lib::Result<Lib::RsaKey> KEY::GetDisplayPrivateKey() const {
  return Lib::PEM2PrivateKey(Snapshot()->displayPrivateKey);
}
Lib::Result<Lib::RsaKey> KEY::GetPublicKey() const { return Lib::PEM2PublicKey(Snapshot()->localPublicKey); }
Lib::Result<Lib::RsaKey> KEY::GetDisplayPublicKey() const { return Lib::PEM2PublicKey(Snapshot()->displayPublicKey); }

Lib::Status KEY::EncryptProjectData(const std::filesystem::path& target, std::string_view db_image,
                                    std::string_view view_data) const {
  return WriteProjectFile(*Snapshot(), target, db_image, view_data);
}

Lib::Result<DecryptProjectResult> KEY::DecryptProjectData(const std::filesystem::path& file,
                                                          const AcceptProject& accept) {
  auto contents = ReadProjectFile(file);
  if (!contents) return std::unexpected(contents.error());
  DecryptProjectResult result{std::move(contents->viewData), std::move(contents->dbData)};
  auto fresh = NewKeyMaterial();
  if (!fresh) return std::unexpected(fresh.error());
  if (accept) {
    if (auto accepted = accept(result); !accepted) return std::unexpected(accepted.error());
  }
  fresh->serverKey =
      contents->serverKey.empty() ? std::string(BuildSettings::kDefaultServerKey) : std::move(contents->serverKey);
  replace(std::make_shared<const KeyMaterial>(std::move(*fresh)));
  return result;
}

Lib::Status KEY::ExportViewCode(const std::filesystem::path& target, std::string_view db_image,
                                std::string_view view_data, std::string_view view_info,
                                std::string_view password) const {
  return WriteViewCodeFile(*Snapshot(), target, db_image, view_data, view_info, password);
}

}  // namespace Core
