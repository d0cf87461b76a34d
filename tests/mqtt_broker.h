// A real mosquitto broker for tests: on 127.0.0.1 at a free port, with a
// configuration file of its own in a private folder, started and stopped by
// its process id. Also a small blocking publisher.
#pragma once

#include <gtest/gtest.h>
#include <mosquitto.h>
#include <mqtt_protocol.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "local_servers.h"

namespace mqtt_test {

// Polls `done` every 20 ms until it holds or `seconds` pass.
inline bool WaitFor(const std::function<bool()>& done, double seconds = 10) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

inline bool Accepts(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

class Broker {
 public:
  // With `tls`, the listener speaks TLS only, with a certificate of a test
  // authority that no system trusts.
  explicit Broker(bool tls = false) : port_(testing_support::UnusedLocalPort()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "dalvero-broker-XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
    std::ofstream conf(dir_ / "mosquitto.conf");
    conf << "listener " << port_ << " 127.0.0.1\nallow_anonymous true\npersistence false\nlog_dest none\n";
    if (tls) {
      auto certificates = testing_support::MakeTestCertificates(dir_);
      // A broker started as root reads them as its own unprivileged user.
      namespace fs = std::filesystem;
      fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
      for (const auto& file : {certificates.cert_file, certificates.key_file})
        fs::permissions(
            file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
      conf << "certfile " << certificates.cert_file << "\nkeyfile " << certificates.key_file << "\n";
    }
  }
  ~Broker() {
    Stop();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  int port() const { return port_; }

  void Start() {
    ASSERT_EQ(pid_, 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      const std::string conf = (dir_ / "mosquitto.conf").string();
      ::execlp("mosquitto", "mosquitto", "-c", conf.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ASSERT_GT(pid_, 0);
    ASSERT_TRUE(WaitFor([&] { return Accepts(port_); })) << "mosquitto did not start";
  }
  void Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }

 private:
  int port_;
  std::filesystem::path dir_;
  pid_t pid_ = 0;
};

// Publishes one QoS 1 message (MQTT 5), with a user property "replace" when
// given, retained by the broker when asked, and returns once the broker has it.
inline void Publish(int port, const std::string& topic, const std::string& payload, const std::string& replace = {},
                    bool retain = false) {
  mosquitto_lib_init();
  mosquitto* mosq = mosquitto_new(nullptr, true, nullptr);
  ASSERT_NE(mosq, nullptr);
  mosquitto_int_option(mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
  ASSERT_EQ(mosquitto_connect(mosq, "127.0.0.1", port, 10), MOSQ_ERR_SUCCESS);
  mosquitto_property* props = nullptr;
  if (!replace.empty()) mosquitto_property_add_string_pair(&props, MQTT_PROP_USER_PROPERTY, "replace", replace.c_str());
  static bool published;
  published = false;
  mosquitto_publish_v5_callback_set(mosq,
                                    [](mosquitto*, void*, int, int, const mosquitto_property*) { published = true; });
  ASSERT_EQ(mosquitto_publish_v5(mosq, nullptr, topic.c_str(), static_cast<int>(payload.size()), payload.data(), 1,
                                 retain, props),
            MOSQ_ERR_SUCCESS);
  mosquitto_property_free_all(&props);
  for (int i = 0; i < 200 && !published; ++i) mosquitto_loop(mosq, 50, 1);
  EXPECT_TRUE(published);
  mosquitto_disconnect(mosq);
  mosquitto_destroy(mosq);
}

}  // namespace mqtt_test
