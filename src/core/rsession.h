// Credentials of the remote update server. Placeholder until the remote
// server lands: start-up only needs the record.
#pragma once

#include <string>

namespace Core {

class RSession {
 public:
  explicit RSession(std::string user) : user_(std::move(user)) {}
  const std::string& User() const { return user_; }

 private:
  std::string user_;
};

}  // namespace Core
