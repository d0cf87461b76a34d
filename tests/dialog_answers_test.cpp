#include "browser/dialog_answers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

TEST(DialogAnswers, ReadsCompleteLinesLazilyInOrder) {
  auto path = std::filesystem::temp_directory_path() / ("answers-" + std::to_string(::getpid()));
  { std::ofstream(path) << "/tmp/a.xlsx\n\nYes\r\nNo"; }
  browser::DialogAnswers answers(path.string());
  EXPECT_EQ(*answers.Next(), "/tmp/a.xlsx");
  EXPECT_EQ(*answers.Next(), "");  // cancel
  EXPECT_EQ(*answers.Next(), "Yes");
  EXPECT_FALSE(answers.Next());  // "No" has no line break yet
  { std::ofstream(path, std::ios::app) << "\n/tmp/b.QOVE\n"; }
  EXPECT_EQ(*answers.Next(), "No");
  EXPECT_EQ(*answers.Next(), "/tmp/b.QOVE");
  auto none = answers.Next();
  ASSERT_FALSE(none);
  EXPECT_NE(none.error().text.find("no dialog answer left"), std::string::npos);
  std::filesystem::remove(path);
  EXPECT_FALSE(answers.Next());
}

}  // namespace
