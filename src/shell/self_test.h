// The diagnostic run of the desktop window (`--self-test PNG`): once the page
// has loaded it makes one bridge round trip, reports the window's title,
// size and icons and the page's size, right-clicks beside and inside a text field and reports
// what the context menus offer, presses the reload keys and reports whether
// the page survived, checks for a font that draws Chinese, and writes a
// screenshot. Main thread only.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace shell {

class SelfTest {
 public:
  // `done` gets an empty text on success, else what failed.
  SelfTest(GtkWindow* window, WebKitWebView* view, std::string png, std::function<void(std::string)> done);

  // Starts the run the first time the page has finished loading.
  void OnLoadFinished();

 private:
  void OnPageReady(GAsyncResult* result);
  void RightClick(const char* where, std::function<void()> next);
  void PressReloadKeys();
  void OnReloadChecked(GAsyncResult* result);
  void TakeSnapshot();
  void OnSnapshot(GAsyncResult* result);
  void Finish(std::string error);
  void After(unsigned milliseconds, std::function<void()> next);

  GtkWindow* window_;
  WebKitWebView* view_;
  std::string png_;
  std::function<void(std::string)> done_;
  bool started_ = false;
  std::string menu_;  // what the last context menu offered
  int probe_x_ = 0, plain_y_ = 0, field_y_ = 0;
};

}  // namespace shell
