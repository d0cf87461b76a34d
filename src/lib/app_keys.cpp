#include "lib/app_keys.h"

#include <iterator>

#include "build_settings.h"
#include "lib/cipher.h"

namespace Lib {

std::string_view ProgramKey(std::string_view version) {
  return version == kFormatVersion ? std::string_view(BuildSettings::kProgramKey) : std::string_view();
}

int AppRsaKeyCount() { return static_cast<int>(std::size(BuildSettings::kAppRsaKeys)); }

Result<std::string> GetAppRsaKey(int index) {
  if (index < 0 || index >= AppRsaKeyCount()) return Fail("RSA数组索引越界");
  auto stored = Base64Decode(BuildSettings::kAppRsaKeys[index]);
  if (!stored) return std::unexpected(stored.error());
  return DecryptData(ProgramKey(), *stored);
}

}  // namespace Lib
