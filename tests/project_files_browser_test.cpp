// Project and view code files end to end: the bridge and the asset loader
// of browser mode over real HTTP, dialogs answered from a file.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "browser_server_fixture.h"
#include "build_settings.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Ids of the import and the sheet that each test adds to the store before saving or exporting.
constexpr const char* kImport = "e1111111-1111-4111-8111-111111111111";
constexpr const char* kSheet = "e3333333-3333-4333-8333-333333333333";
// The view data holds a non-ASCII note, and the open and import checks compare it byte for byte.
constexpr const char* kViewData = R"({"views":[{"id":"V"}],"note":"设计"})";
constexpr const char* kDocInfo = R"({"author":"Ann","company":"Co","scale":1})";

class ProjectFilesBrowserTest : public testing_support::BrowserServerFixture {
 protected:
  // Sets the path that the dialog calls after it return. The fixture's form takes a string, so the
  // path is converted here.
  void Answer(const fs::path& path) { BrowserServerFixture::Answer(path.string()); }

  // What the designer sees of the data: the catalogue and a column query.
  json Data(bool display) {
    // Returns a two-element array. Element 0 is the catalogue from GetVOLUME with an empty
    // argument. Element 1 is the query of the Region and Amount columns, with `display` passed
    // through. Tests compare the whole array, or only element 1 when the catalogue can differ.
    return json{Call("GetVOLUME", {""}), Call("QueryBySheetAndField", {kSheet, {"Region", "Amount"}, display})};
  }
};

TEST_F(ProjectFilesBrowserTest, SaveNewAndOpenAProjectWithItsMedia) {
  auto& app = server_->Application();
  // The sheet goes into the design store with two rows. Only its data, and not its storage, is
  // compared after the reopen.
  store_test::AddSheet(app.memsql()->Lock(), kImport, kSheet, {"Region", "Amount"}, {"TEXT", "REAL"},
                       {{"north", "12.5"}, {"south", "3"}}, "sales", "Q1");
  fs::path picture = temp_.path() / "pic.png";
  std::ofstream(picture, std::ios::binary) << "\x89PNG-bytes";
  Answer(picture);
  // The returned media name joins the two arguments around "QOV" and the file name: "V", "C" and
  // pic.png give "VQOVC.pic.png". The asset URL later serves that same name after its prefix.
  EXPECT_EQ(Call("OpenFileDialog", {"*.jpg;*.png", "V", "C", true}), "VQOVC.pic.png");
  const json before = Data(false);
  ASSERT_EQ(before[1].at("data").size(), 2u) << before.dump();

  Answer(temp_.path() / "project");
  const std::string path = Call("RequestSavePath", {"", "*.QOVE"});
  // The answer had no extension, so the ".QOVE" from the filter is appended: ".../project" becomes
  // ".../project.QOVE".
  EXPECT_EQ(path, (temp_.path() / "project.QOVE").string());
  EXPECT_EQ(Call("RequestSaveProject", {path, kViewData}), "保存完成");
  // The clear database image is not left behind in the temporary folder.
  for (const auto& name : temp_.Files()) EXPECT_FALSE(name.starts_with("QOV-")) << name;

  // A new project empties everything. The catalogue answers only an empty error, and the media
  // asset is refused with 400, so nothing from the saved project stays loaded.
  EXPECT_EQ(Call("ReqestNewProject", json::array()), "");
  EXPECT_EQ(Call("GetVOLUME", {""}), json({{"Error", ""}}));
  EXPECT_EQ(GetAsset("/ZelmoraABCDEFGHIVQOVC.pic.png")->status, 400);

  Answer(path);
  EXPECT_EQ(Call("SelectFileDialog", {"*.QOVE"}), path);
  EXPECT_EQ(Call("ReqestOpenProjectData", {path}), kViewData);
  // Opening brings back exactly what was captured before saving, both the catalogue and the rows.
  EXPECT_EQ(Data(false), before);
  auto media = GetAsset("/ZelmoraABCDEFGHIVQOVC.pic.png");
  ASSERT_TRUE(media);
  EXPECT_EQ(media->status, 200);
  EXPECT_EQ(media->body, "\x89PNG-bytes");
  // The stored bytes come back unchanged, and the content type follows the .png name.
  EXPECT_EQ(media->get_header_value("Content-Type"), "image/png");

  const std::string broken = (temp_.path() / "broken.QOVE").string();
  std::ofstream(broken) << "not a project";
  // A file that is not a project only yields an "Error:" reply. The next check shows the loaded
  // project is left as it was.
  EXPECT_TRUE(Call("ReqestOpenProjectData", {broken}).get<std::string>().starts_with("Error:"));
  EXPECT_EQ(Data(false), before);
}

TEST_F(ProjectFilesBrowserTest, ExportInspectAndImportAViewCodeFile) {
  auto& app = server_->Application();
  store_test::AddSheet(app.memsql()->Lock(), kImport, kSheet, {"Region", "Amount"}, {"TEXT", "REAL"},
                       {{"north", "12.5"}}, "sales", "Q1");
  const json designed = Data(false);
  // The JSON array argument becomes raw bytes, as the served shot later shows: [1,2,3] is stored
  // as 0x01 0x02 0x03 under "VQOVshot.png".
  EXPECT_EQ(Call("AppUIWriteFile", {"V", "shot", "[1,2,3]"}), "VQOVshot.png");

  Answer(temp_.path() / "view");
  const std::string path = Call("RequestSavePath", {"", "*.QOVC"});
  EXPECT_EQ(Call("ReqestExportViewCode", {path, kViewData, kDocInfo, "s3cret"}), "导出完成");
  // The document info is read back with no password.
  EXPECT_EQ(Call("RequestViewCodeInfo", {path}), kDocInfo);

  // Before any import there is nothing to save, and a wrong password changes nothing.
  EXPECT_EQ(Call("ReqestSaveViewCode", {path + "2", kViewData, "s3cret"}), "Error:数据大小异常");
  json wrong = Call("ReqestImportViewCode", {path, "wrong"});
  EXPECT_EQ(wrong["ObjData"], "");
  EXPECT_EQ(wrong["DocInfo"], "");
  EXPECT_NE(wrong["Error"], "");
  EXPECT_NE(Call("ReqestImportViewCode", {path, ""})["Error"], "");
  // After the failed imports the display store holds only the MEDIA and VOLUME table entries, so a
  // refused password imports nothing.
  EXPECT_EQ(store_test::Content(app.displaysql()->Lock()), (store_test::Table{{"table MEDIA"}, {"table VOLUME"}}));

  EXPECT_EQ(Call("ReqestImportViewCode", {path, "s3cret"}),
            json({{"ObjData", kViewData}, {"DocInfo", kDocInfo}, {"Error", ""}}));
  // After switching to display mode, the query reads the imported copy, and its rows must match
  // what was designed.
  Call("SetupAppMode", {"/display"});
  json shown = Data(true);
  EXPECT_EQ(shown[1], designed[1]);
  auto shot = GetAsset("/ZelmoraABCDEFGHIVQOVshot.png");
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->status, 200);
  EXPECT_EQ(shot->body, std::string("\x01\x02\x03"));

  // Saved again from the display store, it reads back the same.
  const std::string again = (temp_.path() / "again.QOVC").string();
  // Saving from the display store with a new password gives the same reply as the export, and the
  // new password then opens the file.
  EXPECT_EQ(Call("ReqestSaveViewCode", {again, kViewData, "other"}), "导出完成");
  EXPECT_EQ(Call("ReqestImportViewCode", {again, "other"})["Error"], "");
  EXPECT_EQ(Call("RequestViewCodeInfo", {again}), kDocInfo);
  // A path as short as "ab" is refused with a path error rather than a read attempt.
  EXPECT_EQ(Call("RequestViewCodeInfo", {"ab"}), "Error:文件路径有误");
}

TEST_F(ProjectFilesBrowserTest, EmptyPasswordStandsForTheBuildsDefault) {
  Answer(temp_.path() / "open");
  const std::string path = Call("RequestSavePath", {"", "*.QOVC"});
  // An empty password at export means the build's default password. So "s3cret" fails, while both
  // the default and an empty password open the file.
  EXPECT_EQ(Call("ReqestExportViewCode", {path, kViewData, kDocInfo, ""}), "导出完成");
  EXPECT_NE(Call("ReqestImportViewCode", {path, "s3cret"})["Error"], "");
  EXPECT_EQ(Call("ReqestImportViewCode", {path, BuildSettings::kDefaultViewCodePassword}),
            json({{"ObjData", kViewData}, {"DocInfo", kDocInfo}, {"Error", ""}}));
  EXPECT_EQ(Call("ReqestImportViewCode", {path, ""}),
            json({{"ObjData", kViewData}, {"DocInfo", kDocInfo}, {"Error", ""}}));
}

}  // namespace
