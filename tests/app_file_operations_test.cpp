/*
 * Tests the app's file operations through MediaAppTest: byte lists decoded into MEDIA rows, the
 * open, select and save dialogs of the fake shell, and OpenFile's copy into a private folder. Each
 * test queues the dialog's reply on shell_ before the Call that consumes it. It then checks both
 * the returned text and the MEDIA rows read back by Media(). WriteFile puts real files under the
 * fixture's temporary folder, so a dialog can answer with a path that exists.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "media_test_support.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using store_test::Rows;
using store_test::Table;

class FileOperationsTest : public media_test::MediaAppTest {
 protected:
  // Binary mode keeps embedded NULs, as in the six-byte PNG header below. The stream is a
  // temporary, so it is flushed and closed before the path is returned.
  fs::path WriteFile(const std::string& name, const std::string& bytes) {
    fs::path path = temp_.path() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // Rows come back in rowid order with Data as hex, so binary values compare as text. `where` is
  // spliced in verbatim, so when given it must start with WHERE.
  Table Media(const std::string& where = "") {
    return Rows(app_.memsql()->Lock(), "SELECT ViewID, ComID, Name, hex(Data) FROM MEDIA " + where + " ORDER BY rowid");
  }
};

TEST_F(FileOperationsTest, AppUIWriteFileDecodesByteLists) {
  // Each element becomes one byte, wrapped modulo 256. For example, 256 gives 00, -1 and -257 give
  // FF, and 511 gives FF. Anything that is not a plain integer gives 00: x, an empty slot, 2.5,
  // +-3, " 4" with its space, or a number too large to parse. A leading + is accepted, so +3 gives
  // 03. Empty text yields a single 00, and nested brackets are ignored, so [[7]] gives 07.
  struct Case {
    std::string text;
    std::string hex;
  } cases[] = {
      {"[137,80,78,71]", "89504E47"},
      {"[256,-1,-257,511]", "00FFFFFF"},
      {"[1,x,,2.5,+3,+-3, 4]", "01000000030000"},
      {"", "00"},
      {"[[7]]", "07"},
      {"[99999999999999999999]", "00"},  // out of range is not a number
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The answer joins the view ID, QOV, the component ID and the .png name. Each call with the
    // same pair leaves one row, so every iteration sees only its own bytes.
    EXPECT_EQ(Call("AppUIWriteFile", {"V", "shot", c.text}), "VQOVshot.png");
    EXPECT_EQ(Media(), (Table{{"V", "shot", "shot.png", c.hex}}));
  }
}

TEST_F(FileOperationsTest, OpenFileDialogStoresThePickedFile) {
  fs::path picked = WriteFile("pic.PNG", std::string("\x89PNG\0\x01", 6));
  shell_.QueueAnswer(picked.string());
  // With the last flag false, the answer ends in the content type, found from the extension in any
  // case (.PNG gives image/png). An empty component ID shows as "-" in the answer but is stored as
  // empty.
  EXPECT_EQ(Call("OpenFileDialog", {"*.jpg;*.png", "V", "", false}), "VQOV-.image/png");
  shell_.QueueAnswer(picked.string());
  // With the flag true, the answer ends in the picked file's name instead of its type.
  EXPECT_EQ(Call("OpenFileDialog", {"*.*", "V", "C", true}), "VQOVC.pic.PNG");
  fs::path odd = WriteFile("data.nosuchtype", "x");
  shell_.QueueAnswer(odd.string());
  EXPECT_EQ(Call("OpenFileDialog", {"*.*", "V", "C", false}), "VQOVC.");  // replaces the row
  EXPECT_EQ(Media(), (Table{{"V", "", "pic.PNG", "89504E470001"}, {"V", "C", "data.nosuchtype", "78"}}));

  // The first dialog shows the pattern as both its filter name and its filter pattern.
  auto dialog = shell_.dialogs().front();
  EXPECT_EQ(dialog.title, "选择文件");
  ASSERT_EQ(dialog.filters.size(), 1u);
  EXPECT_EQ(dialog.filters[0].display_name, "*.jpg;*.png");
  EXPECT_EQ(dialog.filters[0].pattern, "*.jpg;*.png");
}

TEST_F(FileOperationsTest, OpenFileDialogFailuresStoreNothing) {
  shell_.QueueAnswer(std::string());
  // An empty answer is the "no file chosen" case, and the shell's own failure text is passed on
  // after "Error:".
  EXPECT_EQ(Call("OpenFileDialog", {"*.*", "V", "C", true}), "Error:没有选择文件");
  shell_.QueueAnswer(Lib::Fail("dialog broke"));
  EXPECT_EQ(Call("OpenFileDialog", {"*.*", "V", "C", true}), "Error:dialog broke");
  shell_.QueueAnswer((temp_.path() / "missing.png").string());
  // A path that cannot be opened fails before any row is written, so the table stays empty after
  // all three calls.
  EXPECT_TRUE(Call("OpenFileDialog", {"*.*", "V", "C", true}).get<std::string>().starts_with("Error:open "));
  EXPECT_TRUE(Media().empty());
}

TEST_F(FileOperationsTest, SelectFileDialogNamesTheKindsButFiltersByThePattern) {
  struct Case {
    std::string pattern;
    std::string display_name;
  } cases[] = {
      {"*.QOVE", "编辑视图(*.QOVE);编码视图(*.QOVC)"},
      {"*.QOVC", "编码视图(*.QOVC)"},
      {"*.xlsx;*.csv", "*.xlsx;*.csv"},
  };
  for (const auto& c : cases) {
    shell_.QueueAnswer("/home/u/f");
    EXPECT_EQ(Call("SelectFileDialog", {c.pattern}), "/home/u/f");
    auto dialog = shell_.dialogs().back();
    EXPECT_EQ(dialog.filters[0].display_name, c.display_name);
    EXPECT_EQ(dialog.filters[0].pattern, c.pattern);
  }
  shell_.QueueAnswer(std::string());
  EXPECT_EQ(Call("SelectFileDialog", {"*.QOVE"}), "Error:没有选择文件");
}

TEST_F(FileOperationsTest, RequestSavePathAddsTheSuffixOnlyWhereTheNameHasNone) {
  struct Case {
    std::string path;  // given; empty: the dialog answers `chosen`
    std::string chosen;
    std::string pattern;
    std::string expected;
  } cases[] = {
      {"", "/home/u/report", "*.QOVC", "/home/u/report.QOVC"},
      {"", "/home/u/report.txt", "*.QOVC", "/home/u/report.txt"},
      {"", "/home/a.b/report", "*.QOVE", "/home/a.b/report.QOVE"},
      {"", "C:\\a.b\\report", "*.QOVC", "C:\\a.b\\report.QOVC"},
      {"/p/given", "", "*.QOVE", "/p/given.QOVE"},
      {"/p/given", "", "noextension", "/p/given"},
      {"", "", "*.QOVC", "Error:没有选择文件"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + "|" + c.chosen);
    std::size_t before = shell_.dialogs().size();
    if (c.path.empty()) shell_.QueueAnswer(c.chosen);
    EXPECT_EQ(Call("RequestSavePath", {c.path, c.pattern}), c.expected);
    // A given path skips the dialog, so the dialog count rises only when the path is empty.
    EXPECT_EQ(shell_.dialogs().size(), before + (c.path.empty() ? 1 : 0));
  }
  auto dialogs = shell_.dialogs();
  // Dialogs were opened by cases one to four and seven, so dialogs[2] belongs to the third case,
  // the *.QOVE save.
  EXPECT_EQ(dialogs[0].title, "保存文件");
  EXPECT_EQ(dialogs[0].filters[0].display_name, "编码视图(*.QOVC)");
  EXPECT_EQ(dialogs[2].filters[0].display_name, "编辑视图(*.QOVE)");
}

TEST_F(FileOperationsTest, OpenFileWritesAPlainNamedCopyIntoAPrivateFolder) {
  PutRow(*app_.memsql(), "V", "C", "report.pdf", "PDF");
  EXPECT_EQ(Call("OpenFile", {"V", "C"}), "");
  ASSERT_EQ(shell_.opened().size(), 1u);
  fs::path copy = shell_.opened()[0];
  EXPECT_EQ(copy.filename(), "report.pdf");
  // The copy's folder sits directly inside temp_, and its mode must be 0700 so that only the owner
  // can read it.
  EXPECT_EQ(copy.parent_path().parent_path(), temp_.path());
  struct stat info {};
  ASSERT_EQ(::stat(copy.parent_path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  std::ifstream in(copy);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "PDF");

  // A stored name is reduced to its last element and never leaves the folder.
  PutRow(*app_.memsql(), "V", "up", "../../escape.txt", "E");
  EXPECT_EQ(Call("OpenFile", {"V", "up"}), "");
  // "../../escape.txt" is cut to escape.txt and lands in the same private folder as the first
  // copy.
  EXPECT_EQ(fs::path(shell_.opened().back()), copy.parent_path() / "escape.txt");
  // Each of these names has no usable last element or carries a backslash or NUL. Each is refused
  // with the fixed error before the opener runs.
  for (const std::string& name : std::vector<std::string>{"", ".", "..", "dir/", "a\\..", std::string("a\0b", 3)}) {
    PutRow(*app_.memsql(), "V", "bad", name, "B");
    EXPECT_EQ(Call("OpenFile", {"V", "bad"}), "写入失败：无效的文件名") << name;
  }
  // Only the two valid names reached the opener.
  EXPECT_EQ(shell_.opened().size(), 2u);
}

TEST_F(FileOperationsTest, OpenFileReportsMissingRowsAndOpenerFailures) {
  EXPECT_EQ(Call("OpenFile", {"V", "none"}), "查询不到数据");
  PutRow(*app_.displaysql(), "D", "C", "shown.txt", "S");
  // In the default mode the editor store is read, so a row put only in the display store is not
  // found.
  EXPECT_EQ(Call("OpenFile", {"D", "C"}), "查询不到数据");  // the designer reads the editor store
  app_.SetupAppMode("/display");
  shell_.FailNextOpen("no opener");
  // After switching to display mode the row is found, and the opener's failure text follows the
  // fixed prefix.
  EXPECT_EQ(Call("OpenFile", {"D", "C"}), "打开失败：no opener");
}

}  // namespace
