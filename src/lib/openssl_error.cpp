#include "lib/openssl_error.h"

#include <openssl/err.h>

namespace Lib {

std::string OpenSslError(std::string_view what) {
  std::string text(what);
  if (unsigned long code = ERR_get_error(); code != 0) {
    char reason[256];
    ERR_error_string_n(code, reason, sizeof reason);
    text += ": ";
    text += reason;
  }
  ERR_clear_error();
  return text;
}

}  // namespace Lib
