/*
 * Drives FileLoader::ServeHTTP with GET requests built from an origin plus a path, against rows
 * that SetUp puts into the editor store (memsql) and the display store (displaysql). The text
 * after the origin splits at "QOV" into a view id and a component id. The component id runs to the
 * first dot, and "-" stands for an empty component. The stored Name's extension, not the requested
 * one, decides Content-Type, and a miss answers 400 with the request path in the body. Further
 * tests cover headers that stop media from running as pages, both known origins, the app mode
 * choosing the store, and release of the store lock.
 */
#include "app/file_loader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "media_test_support.h"

namespace {

using media_test::MediaAppTest;

class FileLoaderTest : public MediaAppTest {
 protected:
  // Each row is keyed by view id, component id and Name. The fourth row's ids contain quote
  // characters, to show they are matched literally. The display store's row resolves only in
  // display mode.
  void SetUp() override {
    MediaAppTest::SetUp();
    PutRow(*app_.memsql(), "V", "C", "map.png", "PNGDATA");
    PutRow(*app_.memsql(), "V", "", "background.JPG", "VIEWIMAGE");
    PutRow(*app_.memsql(), "V", "doc", "notes.unknownext", "NOTES");
    PutRow(*app_.memsql(), "V'1", "C\"2", "q.json", "QUOTED");
    PutRow(*app_.displaysql(), "D", "C", "shown.gif", "SHOWN");
  }

  // Builds the request the way a web view would. url holds the full address including any query,
  // while path keeps only the part before '?'. The default origin is the http form the loader
  // below is built with.
  app::AssetResponse Get(const std::string& url_after_origin, const std::string& origin = "http://127.0.0.1:8123") {
    app::AssetRequest request;
    request.method = "GET";
    request.url = origin + url_after_origin;
    request.path = url_after_origin.substr(0, url_after_origin.find('?'));
    app::AssetResponse response;
    loader_.ServeHTTP(response, request);
    return response;
  }

  static std::string Header(const app::AssetResponse& r, const std::string& name) {
    for (const auto& [n, v] : r.headers)
      if (n == name) return v;
    return "<none>";
  }

  // The loader is given two origins, the custom scheme and the local http address. Get strips
  // neither, so recognising them is left to the loader.
  app::FileLoader loader_{app_, app::AssetOrigin{"dalvero://app", "http://127.0.0.1:8123"}};
};

TEST_F(FileLoaderTest, MediaNamesSelectRowsOfTheEditorStore) {
  struct Case {
    std::string url;
    int status;
    std::string body;
    std::string content_type;
  } cases[] = {
      {"/ZelmoraABCDEFGHIVQOVC.map.png", 200, "PNGDATA", "image/png"},
      {"/VQOVC.map.png", 200, "PNGDATA", "image/png"},
      {"/VQOVC", 200, "PNGDATA", "image/png"},  // the stored Name decides the type
      {"/VQOV-.image/png", 200, "VIEWIMAGE", "image/jpeg"},
      {"/VQOVdoc.x", 200, "NOTES", ""},
      {"/V'1QOVC\"2.q.json", 200, "QUOTED", "application/json"},
      {"/a", 400, "FileLoader ServeHTTP len(urls)<0 /a", "<none>"},
      {"/Zelmora", 400, "FileLoader ServeHTTP len(urls)<0 /Zelmora", "<none>"},
      {"/VQOVnone.png", 400, "Error:ServeHTTP No /VQOVnone.png file", "<none>"},
      {"/V'QOVC.map.png", 400, "Error:ServeHTTP No /V'QOVC.map.png file", "<none>"},  // no quote escaping tricks
      {"/xQOVQOVC.png", 400, "Error:ServeHTTP No /xQOVQOVC.png file", "<none>"},      // empty view id, no crash
  };
  // For notes.unknownext the Content-Type header is present but empty.
  // Access-Control-Expose-Headers is expected only when a success carries a non-empty type.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    auto r = Get(c.url);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.body, c.body);
    EXPECT_EQ(Header(r, "Content-Type"), c.content_type);
    EXPECT_EQ(Header(r, "Access-Control-Expose-Headers"),
              c.status == 200 && !c.content_type.empty() ? "Content-Type" : "<none>");
  }
}

// Uploaded media share the bridge's origin: none may run as a page there.
TEST_F(FileLoaderTest, MediaNeverRunAsPages) {
  PutRow(*app_.memsql(), "V", "h", "x.html", "<script>1</script>");
  PutRow(*app_.memsql(), "V", "s", "x.SVG", "<svg onload='1'/>");
  PutRow(*app_.memsql(), "V", "x", "x.xml", "<a/>");
  struct Case {
    std::string url;
    std::string disposition;
  } cases[] = {
      {"/VQOVh.x.html", "attachment"}, {"/VQOVs.x.SVG", "attachment"}, {"/VQOVx.x.xml", "attachment"},
      {"/VQOVC.map.png", "<none>"},    {"/VQOVdoc.x", "<none>"},
  };
  // Every successful answer must carry nosniff and a sandbox policy. Only the HTML, SVG and XML
  // names are also forced to download, and the SVG check shows that the extension is matched
  // regardless of case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    auto r = Get(c.url);
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(Header(r, "X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(Header(r, "Content-Security-Policy"), "sandbox");
    EXPECT_EQ(Header(r, "Content-Disposition"), c.disposition);
  }
}

TEST_F(FileLoaderTest, BothOriginFormsAreRecognised) {
  // The custom-scheme origin resolves to the same row as the default http origin.
  EXPECT_EQ(Get("/VQOVC.map.png", "dalvero://app").body, "PNGDATA");
  // An origin the loader does not know stays part of the text, so the view
  // id picks up its tail and names no row.
  EXPECT_EQ(Get("/VQOVC.map.png", "http://elsewhere:1").status, 400);
}

TEST_F(FileLoaderTest, TheModeChoosesTheStore) {
  // Display mode makes lookups use displaysql, so editor rows stop resolving. Switching back to
  // "/" makes the display row unreachable again.
  app_.SetupAppMode("/display");
  EXPECT_EQ(Get("/DQOVC.gif").body, "SHOWN");
  EXPECT_EQ(Get("/VQOVC.map.png").body, "Error:ServeHTTP No /VQOVC.map.png file");
  app_.SetupAppMode("/");
  EXPECT_EQ(Get("/DQOVC.gif").status, 400);
}

TEST_F(FileLoaderTest, TheStoreLockIsReleasedOnEveryPath) {
  // These requests end in a success, a missing row and a malformed address. Each path must leave
  // the store unlocked, which TryLock then proves.
  for (const char* url : {"/VQOVC.png", "/VQOVnone", "/a"}) Get(url);
  auto store = app_.memsql();
  ASSERT_TRUE(store->TryLock().has_value());
  // And a request waits while someone else holds it.
  std::optional held = store->Lock();
  std::atomic<bool> served = false;
  std::thread request([&] {
    Get("/VQOVC.png");
    served = true;
  });
  // The 50 ms pause gives the request thread time to reach the lock. served must still be false
  // while held owns the lock, and it turns true only after reset releases it.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(served);
  held.reset();
  request.join();
  EXPECT_TRUE(served);
}

}  // namespace
