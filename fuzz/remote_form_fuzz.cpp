// A request to the remote server's data endpoints, as raw bytes: parsed by
// the HTTP request parser the server builds on, its body handed over as the
// server does, and its form read (query, URL-encoded or multipart body)
// with every field and file taken out as the handlers take them.
#include <httplib.h>

#include <cstdint>
#include <cstring>
#include <string_view>

#include "app/remote_form.h"
#include "platform/http_routes.h"

namespace {

// A stream over the input; what is answered is dropped.
class InputStream : public httplib::Stream {
 public:
  explicit InputStream(std::string_view input) : input_(input) {}
  bool is_readable() const override { return true; }
  bool is_writable() const override { return true; }
  ssize_t read(char* ptr, size_t size) override {
    size = std::min(size, input_.size());
    std::memcpy(ptr, input_.data(), size);
    input_.remove_prefix(size);
    return static_cast<ssize_t>(size);
  }
  ssize_t write(const char*, size_t size) override { return static_cast<ssize_t>(size); }
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = "127.0.0.1";
    port = 50000;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    ip = "127.0.0.1";
    port = 50520;
  }
  socket_t socket() const override { return INVALID_SOCKET; }

 private:
  std::string_view input_;
};

void ReadForm(const httplib::Request& req, Platform::RequestBody& body) {
  auto form = app::RemoteForm::Read(req, body);
  if (!form) return;
  for (const char* name : {"type", "key", "data", "replace", "viewid", "compid"})
    (void)app::FieldReadsTrue(form->Value(name));
  if (auto file = form->File("File"); file) (void)(*file)->ReadAll();
}

class FormServer : public httplib::Server {
 public:
  FormServer() {
    Post(".*", [](const httplib::Request& req, httplib::Response&, const httplib::ContentReader& reader) {
      Platform::RequestBody body(&reader, std::size_t{1} << 20, req.is_multipart_form_data());
      ReadForm(req, body);
    });
    Get(".*", [](const httplib::Request& req, httplib::Response&) {
      Platform::RequestBody body(nullptr, 0);
      ReadForm(req, body);
    });
  }
  void Take(std::string_view input) {
    InputStream stream(input);
    bool closed = false;
    process_request(stream, true, closed, nullptr);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FormServer* server = new FormServer;
  server->Take(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
