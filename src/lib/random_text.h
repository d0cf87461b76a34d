// Random bytes and texts from the cryptographic random source (OpenSSL).
// Thread-safe. Character draws are uniform: no modulo bias.
#pragma once

#include <cstddef>
#include <string>

#include "lib/result.h"

namespace Lib {

// n bytes from the cryptographic random source.
Result<std::string> GenerateRandomByte(std::size_t n);

// n characters from "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234567890" (the digit 0
// stands twice, so it comes twice as often).
std::string GenerateRandomStringN(std::size_t n);

// n characters from the 74-character password alphabet.
std::string GenerateRandomPasswd(std::size_t n);

// A random version 4 UUID in lower-case canonical text with its first
// character replaced by "e": the 36-character key form of the catalogue
// and the image cache.
std::string NewKey();

}  // namespace Lib
