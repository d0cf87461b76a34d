/*
 * Checks on stored formats and helpers for the app's keys. CheckFormatVersion parses a version
 * with release numbers, pre-release and build parts and refuses files newer than the program's
 * format version. The identity and key helpers decipher or re-encode data and compare the result
 * in constant time. The remaining helpers seed and draw random numbers.
 */
#include "core/format_checks.h"

#include <chrono>
#include <climits>
#include <cstdio>
#include <vector>

#include "build_settings.h"
#include "lib/app_keys.h"
#include "lib/cipher.h"

namespace Core {

namespace {

// A parsed version number: release segments, then pre-release identifiers
// (empty for a release). Build metadata does not take part in ordering.
struct Version {
  std::vector<std::uint64_t> segments;
  std::vector<std::string_view> prerelease;
};

// The empty text is not all digits, so an empty segment makes parsing fail.
bool AllDigits(std::string_view s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos; }

bool IdentifierChars(std::string_view s) {
  return !s.empty() && s.find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-~") ==
                           std::string_view::npos;
}

// Always returns at least one part; adjacent separators give empty parts, e.g. "1..2" gives "1",
// "" and "2".
std::vector<std::string_view> Split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t end = s.find(sep, start);
    parts.push_back(s.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// Takes an optional leading 'v', checks and drops build metadata after '+', splits the pre-release
// after '-', then reads the dot-separated release, e.g. "v1.2.0-rc.1+b7" gives segments 1, 2, 0
// and pre-release "rc", "1".
bool ParseVersion(std::string_view text, Version& v) {
  if (text.starts_with('v')) text.remove_prefix(1);
  if (const auto plus = text.find('+'); plus != std::string_view::npos) {
    for (auto id : Split(text.substr(plus + 1), '.'))
      if (!IdentifierChars(id)) return false;
    text = text.substr(0, plus);
  }
  if (const auto dash = text.find('-'); dash != std::string_view::npos) {
    v.prerelease = Split(text.substr(dash + 1), '.');
    for (auto id : v.prerelease)
      if (!IdentifierChars(id)) return false;
    text = text.substr(0, dash);
  }
  for (auto segment : Split(text, '.')) {
    // At most 18 digits, so stoull cannot overflow: eighteen nines fit well within 64 bits.
    if (!AllDigits(segment) || segment.size() > 18) return false;
    v.segments.push_back(std::stoull(std::string(segment)));
  }
  return true;
}

int CompareIdentifiers(std::string_view a, std::string_view b) {
  const bool an = AllDigits(a), bn = AllDigits(b);
  if (an && bn) {
    // Two numeric identifiers compare by length first, then as text, so "9" comes before "10".
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;  // no leading zeros assumed
    return a.compare(b) < 0 ? -1 : a == b ? 0 : 1;
  }
  // A numeric identifier sorts before an alphanumeric one, e.g. "1" before "alpha".
  if (an != bn) return an ? -1 : 1;  // numeric identifiers sort first
  return a.compare(b) < 0 ? -1 : a == b ? 0 : 1;
}

int Compare(const Version& a, const Version& b) {
  const std::size_t n = std::max(a.segments.size(), b.segments.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Missing release segments count as zero, so 1.2 equals 1.2.0.
    const auto x = i < a.segments.size() ? a.segments[i] : 0;
    const auto y = i < b.segments.size() ? b.segments[i] : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  // With equal release numbers a release outranks any pre-release, so 1.0.0-rc.1 is lower than
  // 1.0.0.
  if (a.prerelease.empty() != b.prerelease.empty()) return a.prerelease.empty() ? 1 : -1;
  for (std::size_t i = 0; i < std::min(a.prerelease.size(), b.prerelease.size()); ++i)
    if (int c = CompareIdentifiers(a.prerelease[i], b.prerelease[i]); c != 0) return c;
  // When all shared identifiers are equal the longer pre-release is higher, so rc is lower than
  // rc.1.
  if (a.prerelease.size() != b.prerelease.size()) return a.prerelease.size() < b.prerelease.size() ? -1 : 1;
  return 0;
}

// Deciphered bytes may be anything; error texts must stay printable text.
std::string Printable(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      char hex[5];
      // Each non-printable byte becomes a four-character escape, e.g. byte 10 becomes \x0A.
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

}  // namespace

const IdentityTexts& Identity() {
  static const IdentityTexts texts{BuildSettings::kIdProgramName, BuildSettings::kIdMakerMark, BuildSettings::kIdOwner,
                                   BuildSettings::kIdSite, BuildSettings::kIdReport};
  return texts;
}

Lib::Status CheckFormatVersion(std::string_view version, const char* not_this_kind) {
  Version file, ours;
  if (!ParseVersion(version, file)) {
    // An unparsable version holding non-printable bytes is taken as another kind of file and
    // reported with not_this_kind; a printable one is reported as malformed.
    if (Printable(version) != version) return Lib::Fail(not_this_kind);
    return Lib::Fail("Malformed version: " + std::string(version));
  }
  ParseVersion(Lib::kFormatVersion, ours);
  // Only a file version above the program's fails; equal and older versions pass.
  if (Compare(ours, file) < 0) return Lib::Fail("程序版本太低，请升级到最新版本！");
  return {};
}

bool IsViewCodeSecondRecord(std::string_view record) {
  auto app_key_0 = AppRsaKey(0);
  // True only when key 0 is available and deciphers the record.
  return app_key_0 && Lib::DecryptRSAData(*app_key_0, record).has_value();
}

Lib::Status ExpectIdentity(std::string_view key, std::string_view enciphered, std::string_view expected,
                           const char* message) {
  auto plain = Lib::DecryptData(key, enciphered);
  if (!plain) return std::unexpected(plain.error());
  if (!Lib::ConstantTimeEqual(*plain, expected)) return Lib::Fail(message);
  return {};
}

std::mt19937_64 TimeSeededGenerator() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  // Seeded from the wall clock in nanoseconds, so the sequence can be reproduced from that seed.
  return std::mt19937_64(static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
}

// bound must be positive; the result lies between 0 and bound - 1 inclusive.
int DrawBelow(std::mt19937_64& generator, int bound) {
  return std::uniform_int_distribution<int>(0, bound - 1)(generator);
}

Lib::Result<Lib::RsaKey> AppRsaKey(std::int64_t index) {
  // Indices outside the int range are passed on as -1 instead of being truncated.
  const int checked = index < 0 || index > INT_MAX ? -1 : static_cast<int>(index);
  auto pem = Lib::GetAppRsaKey(checked);
  if (!pem) return std::unexpected(pem.error());
  return Lib::PEM2PrivateKey(*pem);
}

Lib::Result<Lib::RsaKey> ParseCarriedPrivateKey(std::string_view pem) {
  auto key = Lib::PEM2PrivateKey(pem);
  if (!key) return key;
  // The key is re-encoded and must match the input exactly, so only PEM text in the form this
  // library writes is accepted.
  auto canonical = Lib::PrivateKeyToPEM(*key);
  if (!canonical) return std::unexpected(canonical.error());
  if (!Lib::ConstantTimeEqual(*canonical, pem)) return Lib::Fail("无效的PEM格式私钥");
  return key;
}

}  // namespace Core
