// What the page gets from an operation: the call made through the catalogue,
// as the bridge makes it, and its answer.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "app/operation_catalogue.h"

namespace testing_support {

inline nlohmann::json PageAnswer(app::App& app, const std::string& name,
                                 const nlohmann::json& args = nlohmann::json::array()) {
  auto answer = app::OperationCatalogue::Instance().Call(app, name, args);
  EXPECT_TRUE(answer) << name << ": " << answer.error().text;
  return answer ? *answer : nlohmann::json();
}

}  // namespace testing_support
