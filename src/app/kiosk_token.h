// The remote token of an unattended view, kept between runs: a kiosk that
// is restarted (after a crash, a kill, a power cut) keeps the token the
// outside programs were given, until someone renews it on purpose.
//
// It is kept in the user's state folder beside the remembered page, sealed
// as the view's data is: under a key drawn from the view's password
// (PBKDF2 over a salt of the file's own), enciphered and then checked by an
// HMAC, so neither the token nor the key is ever written in the clear. A
// wrong password or changed bytes read as no token. One view at a time.
// Plain values and functions.
#pragma once

#include <filesystem>
#include <string>

#include "lib/result.h"

namespace app {

// What seals the token of one view: the file it is kept in, the view code
// file it belongs to, and the keys drawn from that view's password.
struct KioskTokenSeal {
  std::filesystem::path file;
  std::string view;
  std::string salt;
  std::string cipher_key;
  std::string check_key;
};

// Where the token is kept, in the user's state folder.
Lib::Result<std::filesystem::path> KioskTokenFile();

// The seal for `view` opened with `password`, over the salt already kept in
// `file` for that view, or a new one.
Lib::Result<KioskTokenSeal> OpenKioskTokenSeal(const std::filesystem::path& file, const std::string& view,
                                               const std::string& password);

// The token kept under `seal`, or empty text when there is none for it (no
// file, another view's, another password, changed bytes).
std::string RecalledKioskToken(const KioskTokenSeal& seal);

// Keeps `token` under `seal`, replacing what was kept.
Lib::Status RememberKioskToken(const KioskTokenSeal& seal, const std::string& token);

}  // namespace app
