// RequestIPAddress: the addresses the remote server can be bound to.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "app/app.h"

namespace app {

namespace {

// The IPv4 form of an interface address (IPv4-mapped IPv6 included), if any.
std::optional<in_addr> Ipv4Form(const sockaddr* addr) {
  if (addr->sa_family == AF_INET) return reinterpret_cast<const sockaddr_in*>(addr)->sin_addr;
  if (addr->sa_family == AF_INET6) {
    const in6_addr& a6 = reinterpret_cast<const sockaddr_in6*>(addr)->sin6_addr;
    if (!IN6_IS_ADDR_V4MAPPED(&a6)) return std::nullopt;
    in_addr a4;
    std::memcpy(&a4, a6.s6_addr + 12, 4);
    return a4;
  }
  return std::nullopt;
}

}  // namespace

Lib::Result<std::vector<std::string>> App::RequestIPAddress() {
  std::vector<std::string> list{"127.0.0.1"};
  ifaddrs* all = nullptr;
  if (::getifaddrs(&all) != 0) return Lib::IoFailure(std::strerror(errno));
  for (ifaddrs* ifa = all; ifa != nullptr; ifa = ifa->ifa_next) {
    if (ifa->ifa_addr == nullptr) continue;
    auto v4 = Ipv4Form(ifa->ifa_addr);
    if (!v4 || (ntohl(v4->s_addr) >> 24) == 127) continue;
    char text[INET_ADDRSTRLEN];
    if (::inet_ntop(AF_INET, &*v4, text, sizeof text)) list.emplace_back(text);
  }
  ::freeifaddrs(all);
  return list;
}

}  // namespace app
