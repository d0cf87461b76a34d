/*
 * Tests the KML reader Lib::ReadKml, its text helper KMLReplaceString, and the ReadKmlFile
 * operation, which reads a file chosen in a dialog. OperationAnswer with the ErrorRecord shape
 * turns each reading into the page's JSON. That JSON holds lists of points, line strings and
 * linear rings, each null when empty, plus an Error text. A refused input must give an error
 * starting "xml: " with all three lists null. The file operation must refuse paths that are not
 * regular files or are too large, without hanging.
 */
#include "lib/kml.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "app/app.h"
#include "app/operation_answers.h"
#include "app/operation_catalogue.h"
#include "case_names.h"
#include "fake_shell_runtime.h"

namespace {

using nlohmann::json;

// Wraps a Document body in the XML declaration and a kml root with its default and gx namespaces,
// so each case writes only what goes inside Document.
std::string Kml(const std::string& document_body) {
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<kml xmlns="http://www.opengis.net/kml/2.2" xmlns:gx="http://www.google.com/kml/ext/2.2"><Document id="d">)" +
         document_body + "</Document></kml>";
}

// Two shared styles: s1 sets a line color, and area sets a line color plus a filled polygon color.
// Cases pick them by styleUrl.
const std::string kSharedStyles = R"(
  <Style id="s1"><LineStyle><color>ff0000ff</color></LineStyle></Style>
  <Style id="area"><LineStyle><color>ff00ff00</color></LineStyle><PolyStyle><color>7fff0000</color><fill>1</fill></PolyStyle></Style>)";

// One reading case: a label, the KML text, and the expected page answer.
struct ReadCase {
  const char* label;
  std::string kml;
  const char* want;  // the GeoMessage as JSON
};

// ctest lists a case by its label, not by its bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.label; }

class KmlRead : public testing::TestWithParam<ReadCase> {};

// The reader's result as the page receives it from ReadKmlFile.
json PageAnswer(const Lib::Result<Lib::GeoMessage>& read) {
  return app::OperationAnswer(app::AnswerShape::ErrorRecord, read);
}

TEST_P(KmlRead, GivesTheGeometryInOrderWithStyles) {
  const ReadCase& c = GetParam();
  // The expected literal is parsed as JSON, so key order and whitespace in the literals do not
  // matter.
  EXPECT_EQ(PageAnswer(Lib::ReadKml(c.kml)), json::parse(c.want)) << c.label;
}

// Placemarks are taken from top-level folders only, and direct placemarks only when those folders
// give no geometry. A styleUrl is trimmed and must match a shared Style id exactly, including
// case; an inline Style is applied only then, replacing the shared one. A polygon's outer boundary
// becomes a linear ring carrying the fill flag, and inner boundaries are dropped. A byte order
// mark is skipped, and a file with no geometry gives the fixed error text.
INSTANTIATE_TEST_SUITE_P(
    Cases, KmlRead,
    testing::Values(
        ReadCase{
            "placemarks of two folders, in order",
            Kml(R"(<Folder><name>a</name><Placemark><name>P1</name><Point><coordinates>1,2</coordinates></Point></Placemark></Folder>
                        <Folder><Placemark><name>P2</name><Point><coordinates>3,4,0</coordinates></Point></Placemark>
                                <Folder><Placemark><name>nested</name><Point><coordinates>9,9</coordinates></Point></Placemark></Folder></Folder>)"),
            R"({"Points":[{"name":"P1","CoordString":"1,2","Color":"","Fill":""},
                               {"name":"P2","CoordString":"3,4,0","Color":"","Fill":""}],
                     "LineStrings":null,"LinearRings":null,"Error":""})"},
        ReadCase{"folder placemarks win over direct ones",
                 Kml(R"(<Placemark><name>direct</name><Point><coordinates>5,6</coordinates></Point></Placemark>
                        <Folder><Placemark><name>inFolder</name><Point><coordinates>1,2</coordinates></Point></Placemark></Folder>)"),
                 R"({"Points":[{"name":"inFolder","CoordString":"1,2","Color":"","Fill":""}],
                     "LineStrings":null,"LinearRings":null,"Error":""})"},
        ReadCase{"direct placemarks when the folders hold no geometry",
                 Kml(R"(<Folder><Placemark><name>empty</name></Placemark></Folder>
                        <Placemark><name>direct</name><LineString><coordinates>1,2 3,4</coordinates></LineString></Placemark>)"),
                 R"({"Points":null,"LineStrings":[{"name":"direct","CoordString":"1,2 3,4","Color":"","Fill":""}],
                     "LinearRings":null,"Error":""})"},
        ReadCase{"shared style by id, inline style winning, polygon fill flag", Kml(kSharedStyles + R"(
                        <Placemark><name>shared</name><styleUrl>#s1</styleUrl><Point><coordinates>1,2</coordinates></Point></Placemark>
                        <Placemark><name>inline</name><styleUrl> #s1
                          </styleUrl><Style><LineStyle><color>7f00ff00</color></LineStyle></Style><Point><coordinates>3,4</coordinates></Point></Placemark>
                        <Placemark><name>area</name><styleUrl>#area</styleUrl><Polygon>
                          <outerBoundaryIs><LinearRing><coordinates>0,0 1,0 1,1 0,0</coordinates></LinearRing></outerBoundaryIs>
                          <innerBoundaryIs><LinearRing><coordinates>9,9 9,8 8,8 9,9</coordinates></LinearRing></innerBoundaryIs></Polygon></Placemark>)"),
                 R"({"Points":[{"name":"shared","CoordString":"1,2","Color":"ff0000ff","Fill":""},
                               {"name":"inline","CoordString":"3,4","Color":"7f00ff00","Fill":""}],
                     "LineStrings":null,
                     "LinearRings":[{"name":"area","CoordString":"0,0 1,0 1,1 0,0","Color":"ff00ff00","Fill":"1"}],
                     "Error":""})"},
        ReadCase{"no matching shared style: not even the inline style applies", Kml(kSharedStyles + R"(
                        <Placemark><name>unknown</name><styleUrl>#S1</styleUrl><Style><LineStyle><color>7f00ff00</color></LineStyle></Style><Point><coordinates>1,2</coordinates></Point></Placemark>
                        <Placemark><name>none</name><Style><LineStyle><color>7f00ff00</color></LineStyle></Style><Point><coordinates>3,4</coordinates></Point></Placemark>)"),
                 R"({"Points":[{"name":"unknown","CoordString":"1,2","Color":"","Fill":""},
                               {"name":"none","CoordString":"3,4","Color":"","Fill":""}],
                     "LineStrings":null,"LinearRings":null,"Error":""})"},
        ReadCase{"point and line string of one placemark share its name and style", Kml(kSharedStyles + R"(
                        <Placemark><name>both</name><styleUrl>#s1</styleUrl><Point><coordinates>1,2</coordinates></Point>
                          <LineString><coordinates>1,2 3,4</coordinates></LineString></Placemark>)"),
                 R"({"Points":[{"name":"both","CoordString":"1,2","Color":"ff0000ff","Fill":""}],
                     "LineStrings":[{"name":"both","CoordString":"1,2 3,4","Color":"ff0000ff","Fill":""}],
                     "LinearRings":null,"Error":""})"},
        ReadCase{"coordinates over several lines with tabs, CDATA and a prefixed element",
                 Kml("<Placemark><name>\n\t Road  1\r\n</name><gx:drawOrder>1</gx:drawOrder><LineString><coordinates>\n"
                     "\t\t116.1,39.9,0\r\n\t\t116.2,39.8,0\n<![CDATA[  "
                     "116.3,39.7,0]]>\t</coordinates></LineString></Placemark>"),
                 R"({"Points":null,"LinearRings":null,"Error":"",
                     "LineStrings":[{"name":"Road  1","CoordString":"116.1,39.9,0 116.2,39.8,0   116.3,39.7,0","Color":"","Fill":""}]})"},
        ReadCase{
            "a UTF-8 byte order mark and Chinese names",
            "\xEF\xBB\xBF" +
                Kml("<Placemark><name>北京</name><Point><coordinates>116.4,39.9</coordinates></Point></Placemark>"),
            R"({"Points":[{"name":"北京","CoordString":"116.4,39.9","Color":"","Fill":""}],
                     "LineStrings":null,"LinearRings":null,"Error":""})"},
        ReadCase{"no geometry in either shape", Kml(R"(<Folder><Placemark><name>x</name><Point><coordinates> 
                        </coordinates></Point></Placemark></Folder>)"),
                 R"({"Points":null,"LineStrings":null,"LinearRings":null,
                     "Error":"没有解析到数据，请确保KML内容结构符合标准。"})"}),
    test_names::ByLabel<ReadCase>);

// A refused input: a label, the raw bytes, and a fragment the error must contain.
struct RefusedCase {
  const char* label;
  std::string bytes;
  const char* message_part;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.label; }

class KmlRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(KmlRefused, GivesTheReadersMessageAndNoLists) {
  const RefusedCase& c = GetParam();
  json got = PageAnswer(Lib::ReadKml(c.bytes));
  EXPECT_EQ(got["Points"], nullptr);
  EXPECT_EQ(got["LineStrings"], nullptr);
  EXPECT_EQ(got["LinearRings"], nullptr);
  std::string error = got["Error"];
  // Every refusal carries the "xml: " prefix, and the fragment then pins which check fired.
  EXPECT_TRUE(error.starts_with("xml: ")) << c.label << ": " << error;
  EXPECT_NE(error.find(c.message_part), std::string::npos) << c.label << ": " << error;
}

// Builds a DTD of nested entities. lol1 repeats &lol; ten times, and each later level repeats the
// one before ten times, so &lol9; would expand to 10^9 copies of "lol". The expected error names
// the first declaration, so the reader must stop there, before any expansion.
std::string BillionLaughs() {
  std::string dtd = "<?xml version=\"1.0\"?>\n<!DOCTYPE kml [\n<!ENTITY lol \"lol\">\n";
  for (int i = 1; i <= 9; ++i)
    dtd += "<!ENTITY lol" + std::to_string(i) + " \"" + [&] {
      std::string prev = i == 1 ? "&lol;" : "&lol" + std::to_string(i - 1) + ";";
      std::string ten;
      for (int k = 0; k < 10; ++k) ten += prev;
      return ten;
    }() + "\">\n";
  return dtd + "]>\n<kml><Document><Placemark><name>&lol9;</name></Placemark></Document></kml>";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KmlRefused,
    testing::Values(
        RefusedCase{"root is not kml", R"(<?xml version="1.0" encoding="UTF-8"?><gpx><Document/></gpx>)", "<gpx>"},
        RefusedCase{"declared non-UTF-8 encoding",
                    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><kml><Document><Placemark><name>caf\xe9</name>"
                    "<Point><coordinates>1,2</coordinates></Point></Placemark></Document></kml>",
                    "ISO-8859-1"},
        RefusedCase{"bytes that are not UTF-8",
                    "<kml><Document><Placemark><name>caf\xe9</name></Placemark></Document></kml>", "line 1"},
        RefusedCase{"entity-expansion bomb", BillionLaughs(), "entity declaration \"lol\" is not allowed"},
        RefusedCase{"external entity", R"(<!DOCTYPE kml [<!ENTITY x SYSTEM "file:///etc/passwd">]><kml>&x;</kml>)",
                    "entity declaration \"x\""},
        RefusedCase{"unclosed element", "<kml><Document>", "line 1"}, RefusedCase{"empty file", "", "line 1"}),
    test_names::ByLabel<RefusedCase>);

TEST(KMLReplaceString, RemovesTabsAndReturnsTurnsLineFeedsIntoSpacesAndTrims) {
  // Deleting the tabs and CR turns "\t a\r\nb\tc  d \n" into " a\nbc  d \n". LFs to spaces give "
  // a bc  d  ", and trimming leaves "a bc  d", keeping the inner double space. The same cleaning
  // turns the multi-line coordinates case above into one space-separated string.
  EXPECT_EQ(Lib::KMLReplaceString("\t a\r\nb\tc  d \n"), "a bc  d");
  EXPECT_EQ(Lib::KMLReplaceString("\n\r\t"), "");
}

// ReadKmlFile through the bridge: the dialog's answers decide.
class ReadKmlFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // The folder name carries the process id, so separate test processes get separate folders.
    // TearDown removes the folder.
    dir = std::filesystem::temp_directory_path() / ("kml-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    app.startup(&shell);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  // Calls ReadKmlFile as the page would, with a view id and a component id. If the call itself
  // fails, the test fails and null JSON is returned.
  json Call() {
    auto r = app::OperationCatalogue::Instance().Call(app, "ReadKmlFile", json::array({"view", "component"}));
    EXPECT_TRUE(r) << r.error().text;
    return r ? *r : json();
  }

  std::filesystem::path dir;
  testing_support::FakeShellRuntime shell;
  app::App app;
};

TEST_F(ReadKmlFileTest, ReadsTheChosenFile) {
  auto path = dir / "roads.kml";
  std::ofstream(path) << Kml(kSharedStyles + R"(<Folder><Placemark><name>A</name><styleUrl>#s1</styleUrl>
      <Point><coordinates>1,2</coordinates></Point></Placemark></Folder>)");
  // The fake shell answers the file dialog with this path.
  shell.QueueAnswer(path.string());
  json got = Call();
  EXPECT_EQ(got["Error"], "");
  EXPECT_EQ(got["Points"], json::parse(R"([{"name":"A","CoordString":"1,2","Color":"ff0000ff","Fill":""}])"));
}

TEST_F(ReadKmlFileTest, CancelledOrFailedDialogGivesTheErrorText) {
  shell.QueueAnswer(std::string());  // cancelled
  json cancelled = Call();
  // A cancelled dialog yields an empty path, and opening that path gives the system error text
  // with an empty name.
  EXPECT_EQ(cancelled["Error"], "open : No such file or directory");
  EXPECT_EQ(cancelled["Points"], nullptr);

  // When the dialog itself fails, its message becomes the Error text.
  shell.QueueAnswer(Lib::Fail("dialog broke"));
  EXPECT_EQ(Call()["Error"], "dialog broke");
}

// What is not a regular file is refused without reading it, and so is a
// file too large to be a map outline; none of them may hang or throw.
TEST_F(ReadKmlFileTest, RefusesWhatIsNoRegularFileOrTooLarge) {
  const auto fifo = dir / "pipe.kml";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto zeros = dir / "zeros.kml";
  // Reading /dev/zero through this link would never end, so it must be refused before any read.
  std::filesystem::create_symlink("/dev/zero", zeros);
  // The limit is 64 MiB, which is 67108864 bytes, and a file one byte over it must be refused.
  const auto huge = dir / "huge.kml";
  std::ofstream(huge).close();
  std::filesystem::resize_file(huge, (std::uintmax_t{64} << 20) + 1);  // sparse: nothing is written
  const struct {
    std::filesystem::path path;
    std::string error_end;
  } cases[] = {{dir, ": not a regular file"},
               {fifo, ": not a regular file"},
               {zeros, ": not a regular file"},
               {huge, ": larger than 67108864 bytes"}};
  for (const auto& c : cases) {
    shell.QueueAnswer(c.path.string());
    json got = Call();
    // The test fixes only the end of the Error text.
    EXPECT_TRUE(got["Error"].get<std::string>().ends_with(c.error_end)) << c.path << ": " << got["Error"];
    EXPECT_EQ(got["Points"], nullptr);
  }
}

}  // namespace
