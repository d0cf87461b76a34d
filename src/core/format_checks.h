// Checks and values shared by the project and view code formats: the
// format version comparison, the identity texts, the writers' pseudo-random
// draws and the strict reading of a carried private key. Stateless,
// thread-safe.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "lib/result.h"
#include "lib/rsa.h"

namespace Core {

// Identity texts written into every protected file (build settings).
struct IdentityTexts {
  std::string_view programName, makerMark, owner, site, report;
};
const IdentityTexts& Identity();

// Fails with "Malformed version: %s" when `version` is no version number,
// with `not_this_kind` when it is not even text (a file of another kind
// deciphers to noise), and with the upgrade message when it is newer than
// the format version.
Lib::Status CheckFormatVersion(std::string_view version, const char* not_this_kind);

// Whether `record` is the second record of a view code file: an RSA block
// that application key 0 opens. No other file of ours has one there.
bool IsViewCodeSecondRecord(std::string_view record);

// Deciphers `enciphered` under `key` and requires exactly `expected`,
// failing with `message` otherwise.
Lib::Status ExpectIdentity(std::string_view key, std::string_view enciphered, std::string_view expected,
                           const char* message);

// Generator for the writers' non-secret draws (key index, iteration count),
// seeded with the current time in nanoseconds.
std::mt19937_64 TimeSeededGenerator();
int DrawBelow(std::mt19937_64& generator, int bound);

// An application key index read from a file, range-checked by GetAppRsaKey.
Lib::Result<Lib::RsaKey> AppRsaKey(std::int64_t index);

// A private key carried inside a file. Besides parsing, the text must be
// the key's own PEM encoding, so no altered byte of it goes unnoticed.
Lib::Result<Lib::RsaKey> ParseCarriedPrivateKey(std::string_view pem);

}  // namespace Core
