// Local peers for tests of outgoing requests: a throw-away certificate
// authority with a server certificate for 127.0.0.1, an HTTPS server on
// 127.0.0.1 using it, and a port that nobody listens on.
#pragma once

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace testing_support {

struct TestCertificates {
  std::string ca_file;
  std::string cert_file;
  std::string key_file;
};

namespace detail {

struct PkeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct X509Free {
  void operator()(X509* x) const { X509_free(x); }
};

inline void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

inline std::unique_ptr<X509, X509Free> MakeCertificate(EVP_PKEY* key, const char* common_name, X509* issuer,
                                                       EVP_PKEY* issuer_key, bool is_ca, long serial) {
  std::unique_ptr<X509, X509Free> cert(X509_new());
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
  X509_set_pubkey(cert.get(), key);
  X509_NAME_add_entry_by_txt(X509_get_subject_name(cert.get()), "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(common_name), -1, -1, 0);
  X509* signer = issuer ? issuer : cert.get();
  X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
  if (is_ca) {
    AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(cert.get(), signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    AddExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
  }
  X509_sign(cert.get(), issuer_key ? issuer_key : key, EVP_sha256());
  return cert;
}

inline void WritePem(const std::string& path, X509* cert, EVP_PKEY* key) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (cert) PEM_write_X509(f, cert);
  if (key) PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
  std::fclose(f);
}

}  // namespace detail

// Writes ca.pem, server.pem and server.key into `dir`.
inline TestCertificates MakeTestCertificates(const std::filesystem::path& dir) {
  std::unique_ptr<EVP_PKEY, detail::PkeyFree> ca_key(EVP_EC_gen("P-256"));
  std::unique_ptr<EVP_PKEY, detail::PkeyFree> server_key(EVP_EC_gen("P-256"));
  auto ca = detail::MakeCertificate(ca_key.get(), "Dalvero Test CA", nullptr, nullptr, true, 1);
  auto server = detail::MakeCertificate(server_key.get(), "127.0.0.1", ca.get(), ca_key.get(), false, 2);
  TestCertificates out{(dir / "ca.pem").string(), (dir / "server.pem").string(), (dir / "server.key").string()};
  detail::WritePem(out.ca_file, ca.get(), nullptr);
  detail::WritePem(out.cert_file, server.get(), nullptr);
  detail::WritePem(out.key_file, nullptr, server_key.get());
  return out;
}

// An HTTPS server on 127.0.0.1 with a certificate from its own test CA,
// serving from a thread of its own until destroyed.
class TlsTestServer {
 public:
  explicit TlsTestServer(const std::filesystem::path& dir)
      : certificates_(MakeTestCertificates(dir)),
        server_(certificates_.cert_file.c_str(), certificates_.key_file.c_str()) {}
  ~TlsTestServer() {
    // stop() does nothing to a server whose loop has not begun yet.
    while (thread_.joinable() && !server_.is_running()) std::this_thread::yield();
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }

  httplib::Server& Routes() { return server_; }
  // Call after adding routes; returns the port.
  int Start() {
    port_ = server_.bind_to_any_port("127.0.0.1");
    // The socket listens from here on; connections wait for the accept loop.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    return port_;
  }
  int Port() const { return port_; }
  const std::string& CaFile() const { return certificates_.ca_file; }

 private:
  TestCertificates certificates_;
  httplib::SSLServer server_;
  std::thread thread_;
  int port_ = 0;
};

// A loopback port that was free a moment ago and has no listener.
inline int UnusedLocalPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

}  // namespace testing_support
