// The application's key set (KEY) and the key material it holds.
//
// App owns one KEY for the whole run. Readers take an immutable snapshot;
// a replacement (start-up, after a project is opened) builds a complete new
// set and swaps it in under a mutex, so every reader sees either the old or
// the new set whole, never a mix. All members are thread-safe.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "lib/result.h"
#include "lib/rsa.h"

namespace Core {

// One complete key set. Byte strings live in std::string. Never logged.
struct KeyMaterial {
  std::string serverKey;          // carried in the files; empty after a fresh init
  std::string localPrivateKey;    // PEM, signs project databases
  std::string localPublicKey;     // PEM, enciphers the document key
  std::string documentKey;        // 16 random bytes
  std::string displayPrivateKey;  // PEM, travels inside both formats
  std::string displayPublicKey;   // PEM
  std::string programDesKey;      // copy of the program key (AES-256)
};

// A fresh set: two new 2048-bit pairs, a new document key, no server key.
Lib::Result<KeyMaterial> NewKeyMaterial();

// What reading a project file gives.
struct DecryptProjectResult {
  std::string ViewData;
  std::string DbData;
};

class KEY {
 public:
  KEY();

  // Replaces the whole set with a fresh one; on failure the set is unchanged.
  Lib::Status initAppKeys();
  // Sets the server key to the build's default server key.
  void InitServerKey();

  // The current set as a whole; stays valid after a replacement.
  std::shared_ptr<const KeyMaterial> Snapshot() const;

  std::string GetServerKey() const;
  std::string GetPrivateKeyPEM() const;
  std::string GetPublicKeyPEM() const;
  std::string GetDisplayPrivateKeyPEM() const;
  std::string GetDisplayPublicKeyPEM() const;
  std::string GetDocumentKey() const;
  std::string GetProgramDesKey() const;
  Lib::Result<Lib::RsaKey> GetPrivateKey() const;
  Lib::Result<Lib::RsaKey> GetDisplayPrivateKey() const;
  Lib::Result<Lib::RsaKey> GetPublicKey() const;
  Lib::Result<Lib::RsaKey> GetDisplayPublicKey() const;

  // Writes a project file with the current set. The target is replaced only
  // when the whole file has been written; on failure the old file stays.
  Lib::Status EncryptProjectData(const std::filesystem::path& target, std::string_view db_image,
                                 std::string_view view_data) const;
  // Reads a project file and hands what it read to `accept`; when that
  // succeeds too, renews the whole set, taking the file's server key (or the
  // default one when the file carries none). The set changes only when the
  // read, a fresh set and `accept` have all succeeded; an error of `accept`
  // becomes the result's error.
  using AcceptProject = std::function<Lib::Status(const DecryptProjectResult&)>;
  Lib::Result<DecryptProjectResult> DecryptProjectData(const std::filesystem::path& file,
                                                       const AcceptProject& accept = {});
  // Writes a view code file with the current set; the set is not changed.
  Lib::Status ExportViewCode(const std::filesystem::path& target, std::string_view db_image, std::string_view view_data,
                             std::string_view view_info, std::string_view password) const;

 private:
  void replace(std::shared_ptr<const KeyMaterial> next);

  mutable std::mutex mu_;
  std::shared_ptr<const KeyMaterial> set_;
};

}  // namespace Core
