// Peak memory of rejected "/ai" pushes: N pushes of about 20 MB at once
// (N from the command line, default 1), each a valid JSON list of rows whose
// last row has one cell too few, so the store refuses it. Prints how much
// the process's peak resident size grew while the server read and refused
// them, and the resident size afterwards. The request bodies are built
// before the first reading, so only the server's share is counted.
// 127.0.0.1 only.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../tests/fake_shell_runtime.h"
#include "app/app.h"
#include "app/remote_routes.h"
#include "lib/sql_text.h"
#include "platform/carried_files.h"
#include "platform/http_server.h"

namespace {

constexpr const char* kSheet = "e5555555-5555-4555-8555-555555555555";
constexpr std::size_t kDataBytes = 20'000'000;  // under the form's 20 MiB for values
constexpr const char* kBoundary = "pushmemoryboundary";

// A field of /proc/self/status in KiB ("VmHWM", "VmRSS").
long StatusKiB(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with(field + ":")) return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
  return -1;
}

std::string RejectedPushRequest(int port, const std::string& token) {
  std::string data = "[";
  while (data.size() < kDataBytes) data += R"(["sensor-0001", 12.5],)";
  data += R"(["short"]])";
  std::string body = std::string("--") + kBoundary + "\r\nContent-Disposition: form-data; name=\"key\"\r\n\r\n" +
                     kSheet + "\r\n--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"data\"\r\n\r\n" +
                     data + "\r\n--" + kBoundary + "--\r\n";
  return "POST /ai HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\ntoken: " + token +
         "\r\nContent-Type: multipart/form-data; boundary=" + kBoundary +
         "\r\nConnection: close\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Sends the request and returns the answer's body ("" on failure).
std::string Send(int port, const std::string& request) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string answer;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
    for (std::size_t sent = 0; sent < request.size();) {
      ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    char buffer[4096];
    ssize_t n;
    while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) answer.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  auto end = answer.find("\r\n\r\n");
  return end == std::string::npos ? "" : answer.substr(end + 4);
}

}  // namespace

int main(int argc, char** argv) {
  const int pushes = argc > 1 ? std::atoi(argv[1]) : 1;
  testing_support::FakeShellRuntime runtime;
  app::App app;
  app.startup(&runtime);
  if (app.StartupError()) return 1;
  std::string create = Lib::GenerateCreateTableSQL(kSheet, {"Id", "N"}, {"TEXT", "REAL"});
  if (sqlite3_exec(app.displaysql()->Lock(), create.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return 1;
  Platform::HttpServer server(
      app::BuildRemoteRoutes(app, std::string(*Platform::FindCarriedFile(app::kLoginTemplate))));
  int port = *server.ListenAnyPort("127.0.0.1");
  server.ServeInBackground({});

  std::vector<std::string> requests;
  for (int i = 0; i < pushes; ++i) requests.push_back(RejectedPushRequest(port, app.RequestGetRemoteToken().value()));
  // Building them peaked higher than holding them: the peak starts afresh.
  std::ofstream("/proc/self/clear_refs") << "5";
  const long peak_before = StatusKiB("VmHWM");

  std::vector<std::string> answers(static_cast<std::size_t>(pushes));
  std::vector<std::thread> senders;
  for (int i = 0; i < pushes; ++i) senders.emplace_back([&, i] { answers[i] = Send(port, requests[i]); });
  for (auto& sender : senders) sender.join();
  requests.clear();
  requests.shrink_to_fit();

  const long peak_after = StatusKiB("VmHWM");
  for (const auto& answer : answers) std::printf("answer: %s\n", answer.c_str());
  std::printf("pushes at once: %d of %zu MB each\n", pushes, kDataBytes / 1000000);
  std::printf("peak resident size grew by: %.1f MB\n", (peak_after - peak_before) / 1024.0);
  std::printf("resident size afterwards: %.1f MB\n", StatusKiB("VmRSS") / 1024.0);
  server.Close();
  return 0;
}
