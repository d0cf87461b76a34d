// An App for the file and media tests: started on a fake shell with an
// empty key set (no key generation), calls made through the catalogue so
// arguments and results cross as JSON, and MEDIA rows written directly.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/app.h"
#include "app/operation_catalogue.h"
#include "fake_shell_runtime.h"
#include "store_test_support.h"

namespace media_test {

inline app::AppFactories WithoutKeyGeneration() {
  auto factories = app::AppFactories::Defaults();
  factories.new_key_set = []() -> Lib::Result<std::shared_ptr<Core::KEY>> { return std::make_shared<Core::KEY>(); };
  return factories;
}

class MediaAppTest : public ::testing::Test {
 protected:
  MediaAppTest() : app_(WithoutKeyGeneration()) {}
  void SetUp() override {
    app_.startup(&shell_);
    ASSERT_FALSE(app_.StartupError());
  }

  nlohmann::json Call(const std::string& name, const nlohmann::json& args) {
    auto result = app::OperationCatalogue::Instance().Call(app_, name, args);
    EXPECT_TRUE(result) << result.error().text;
    return result ? *result : nlohmann::json();
  }

  static void PutRow(Editor::EditorSQL& store, const std::string& view, const std::string& com, const std::string& name,
                     const std::string& data) {
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(store.Lock(), "INSERT OR REPLACE INTO MEDIA VALUES (?, ?, ?, ?)", -1, &stmt, nullptr),
              SQLITE_OK);
    sqlite3_bind_text(stmt, 1, view.data(), static_cast<int>(view.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 2, com.data(), static_cast<int>(com.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 3, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(stmt, 4, data.data(), static_cast<int>(data.size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
    sqlite3_finalize(stmt);
  }

  store_test::ScopedTempDir temp_;
  testing_support::FakeShellRuntime shell_;
  app::App app_;
};

}  // namespace media_test
