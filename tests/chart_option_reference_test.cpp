// The chart option reference as the chart editor reads it: generated at build
// time, carried with the templates and answered by SendFileToFront.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/app.h"
#include "app/operation_catalogue.h"
#include "fake_shell_runtime.h"

namespace {

using nlohmann::json;

class ChartOptionReferenceTest : public testing::Test {
 protected:
  void SetUp() override { app.startup(&shell); }

  // The parsed document at a path below "templates/static/chartoptions/".
  json Document(const std::string& name) {
    auto r = app::OperationCatalogue::Instance().Call(app, "SendFileToFront",
                                                      {"templates/static/chartoptions/" + name + ".json"});
    EXPECT_TRUE(r);
    if (!r) return json();
    auto text = r->get<std::string>();
    EXPECT_FALSE(text.starts_with("Error:")) << name << ": " << text;
    return json::parse(text, nullptr, /*allow_exceptions=*/false);
  }

  testing_support::FakeShellRuntime shell;
  app::App app;
};

TEST_F(ChartOptionReferenceTest, EveryDocumentTheEditorOffersIsCarriedAndDescribed) {
  const char* names[] = {"angleAxis",
                         "axisPointer",
                         "bmap",
                         "continuous",
                         "geo",
                         "grid",
                         "legend",
                         "parallel",
                         "parallelAxis",
                         "piecewise",
                         "polar",
                         "radar",
                         "radiusAxis",
                         "singleAxis",
                         "textStyle",
                         "title",
                         "tooltip",
                         "xAxis",
                         "yAxis",
                         "series/bar",
                         "series/boxplot",
                         "series/candlestick",
                         "series/custom",
                         "series/effectScatter",
                         "series/funnel",
                         "series/gauge",
                         "series/heatmap",
                         "series/line",
                         "series/lines",
                         "series/map",
                         "series/pie",
                         "series/radar",
                         "series/scatter",
                         "series/themeRiver"};
  for (const char* name : names) {
    json document = Document(name);
    ASSERT_TRUE(document.is_object() && !document.empty()) << name;
    for (const auto& [path, entry] : document.items()) {
      ASSERT_TRUE(entry.contains("desc") && entry["desc"].is_string() && !entry["desc"].get<std::string>().empty())
          << name << " " << path;
      if (entry.contains("uiControl")) {
        EXPECT_TRUE(entry["uiControl"]["type"].is_string()) << name << " " << path;
      }
    }
  }
}

TEST_F(ChartOptionReferenceTest, AxisAndLineDocumentsTypeTheMembersUsersEdit) {
  json axis = Document("xAxis");
  EXPECT_EQ(axis["axisLabel.rotate"]["uiControl"]["type"], "number");
  EXPECT_EQ(axis["type"]["uiControl"]["type"], "enum");
  std::set<std::string> options;
  std::string listed = axis["type"]["uiControl"]["options"];
  for (std::size_t start = 0, comma; start <= listed.size(); start = comma + 1) {
    comma = listed.find(',', start);
    if (comma == std::string::npos) comma = listed.size();
    options.insert(listed.substr(start, comma - start));
  }
  EXPECT_EQ(options, (std::set<std::string>{"value", "category", "time", "log"}));

  json line = Document("series/line");
  EXPECT_EQ(line["smooth"]["uiControl"]["type"], "boolean");
  EXPECT_EQ(line["lineStyle.color"]["uiControl"]["type"], "color");
}

TEST_F(ChartOptionReferenceTest, BaiduMapDocumentHoldsExactlyItsThreeEntries) {
  EXPECT_EQ(Document("bmap"), json::parse(R"({
    "center": {"desc": "地图中心坐标"},
    "zoom": {"desc": "地图缩放等级",
             "uiControl": {"type": "number", "default": "14", "min": "0", "max": "19", "step": "1"}},
    "roam": {"desc": "允许地图缩放或平移", "uiControl": {"type": "boolean"}}
  })"));
}

}  // namespace
