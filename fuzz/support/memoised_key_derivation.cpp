// In the fuzz build, password-based key derivation is memoised. The same
// password, salt, count and digest always give the same key, and deriving it
// anew (tens of thousands of HMAC rounds for each protected record) would
// take nearly all of every run, while mutated inputs almost always keep the
// salts of their seeds. This definition takes the place of libcrypto's for
// the program's own calls; the derivation itself is still libcrypto's.
#include <dlfcn.h>
#include <openssl/evp.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

extern "C" int PKCS5_PBKDF2_HMAC(const char* pass, int passlen, const unsigned char* salt, int saltlen, int iter,
                                 const EVP_MD* digest, int keylen, unsigned char* out) {
  using Derive = int (*)(const char*, int, const unsigned char*, int, int, const EVP_MD*, int, unsigned char*);
  static const auto derive = reinterpret_cast<Derive>(dlsym(RTLD_NEXT, "PKCS5_PBKDF2_HMAC"));
  if (!derive) std::abort();
  if (pass && passlen < 0) passlen = static_cast<int>(std::strlen(pass));
  if (!pass || !salt || passlen < 0 || saltlen < 0 || keylen <= 0)
    return derive(pass, passlen, salt, saltlen, iter, digest, keylen, out);

  std::string key(pass, static_cast<size_t>(passlen));
  key += '\0';
  key.append(reinterpret_cast<const char*>(salt), static_cast<size_t>(saltlen));
  key += '\0' + std::to_string(iter) + '/' + std::to_string(EVP_MD_get_type(digest)) + '/' + std::to_string(keylen);

  static std::mutex lock;
  static std::map<std::string, std::string> known;
  {
    std::lock_guard hold(lock);
    if (auto it = known.find(key); it != known.end()) {
      std::memcpy(out, it->second.data(), it->second.size());
      return 1;
    }
  }
  int ok = derive(pass, passlen, salt, saltlen, iter, digest, keylen, out);
  if (ok != 1) return ok;
  std::lock_guard hold(lock);
  // Bounded: a run that keeps meeting new salts must not grow without end.
  if (known.size() >= 4096) known.clear();
  known.emplace(std::move(key), std::string(reinterpret_cast<const char*>(out), static_cast<size_t>(keylen)));
  return ok;
}
