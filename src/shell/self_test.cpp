#include "shell/self_test.h"

#include <cstdio>
#include <utility>

#include "shell/font_check.h"

namespace shell {

namespace {

// Waits for the bridge, makes the round trip, and places two probes at the
// window's top left: plain text and a text field. Their menus must not be
// hidden by the page's own menu guard, so they keep the event to themselves.
constexpr const char* kPageReady =
    "for (let i = 0; i < 200 && !(window.dalvero && window.dalvero.App && window.dalvero.App.Greet); i++)"
    "  await new Promise(r => setTimeout(r, 50));"
    "const answer = await window.dalvero.App.Greet('self-test');"
    "await new Promise(r => setTimeout(r, 500));"
    "window.__dalveroSelfTest = 1;"
    "const probe = (tag, id, top) => {"
    "  const e = document.createElement(tag);"
    "  e.id = id;"
    "  e.style.cssText = `position:fixed;left:0;top:${top}px;width:160px;height:30px;z-index:2147483647`;"
    "  if (tag === 'input') e.value = 'text'; else e.textContent = 'plain text';"
    "  e.addEventListener('contextmenu', (event) => event.stopPropagation());"
    "  document.body.appendChild(e);"
    "};"
    "probe('div', 'self-test-plain', 0);"
    "probe('input', 'self-test-field', 40);"
    "return { answer, title: document.title, size: `${window.innerWidth}x${window.innerHeight}` };";

constexpr const char* kPageKept =
    "document.getElementById('self-test-plain')?.remove();"
    "document.getElementById('self-test-field')?.remove();"
    "return window.__dalveroSelfTest === 1;";

const char* ActionName(WebKitContextMenuAction action) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_GO_BACK:
      return "Back";
    case WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD:
      return "Forward";
    case WEBKIT_CONTEXT_MENU_ACTION_STOP:
      return "Stop";
    case WEBKIT_CONTEXT_MENU_ACTION_RELOAD:
      return "Reload";
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
      return "Copy";
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
      return "Cut";
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
      return "Paste";
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
      return "Paste as plain text";
    case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
      return "Delete";
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
      return "Select all";
    case WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT:
      return "Inspect";
    case WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI:
      return "Emoji";
    case WEBKIT_CONTEXT_MENU_ACTION_UNICODE:
      return "Unicode";
    case WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS:
      return "Input methods";
    default:
      return nullptr;
  }
}

// The menu's items by name, "none" when it would not be shown.
gboolean RecordMenu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer target) {
  std::string names;
  for (GList* i = webkit_context_menu_get_items(menu); i != nullptr; i = i->next) {
    auto* item = static_cast<WebKitContextMenuItem*>(i->data);
    if (webkit_context_menu_item_is_separator(item)) continue;
    const auto action = webkit_context_menu_item_get_stock_action(item);
    const char* name = ActionName(action);
    if (!names.empty()) names += ", ";
    names += name ? std::string(name) : "action " + std::to_string(static_cast<int>(action));
  }
  *static_cast<std::string*>(target) = names.empty() ? "none" : names;
  return TRUE;  // a popup would wait for a person
}

// "what: why", freeing the error.
std::string Failure(const char* what, GError* error) {
  std::string text = std::string(what) + ": " + (error ? error->message : "no answer");
  if (error) g_error_free(error);
  return text;
}

std::string Property(JSCValue* object, const char* name) {
  JSCValue* value = jsc_value_object_get_property(object, name);
  char* text = jsc_value_to_string(value);
  std::string out = text ? text : "";
  g_free(text);
  g_object_unref(value);
  return out;
}

}  // namespace

SelfTest::SelfTest(GtkWindow* window, WebKitWebView* view, std::string png, std::function<void(std::string)> done)
    : window_(window), view_(view), png_(std::move(png)), done_(std::move(done)) {
  // After the window's own guard, so this sees the menu as it would be shown.
  g_signal_connect(view_, "context-menu", G_CALLBACK(RecordMenu), &menu_);
}

void SelfTest::OnLoadFinished() {
  if (started_) return;
  started_ = true;
  webkit_web_view_call_async_javascript_function(
      view_, kPageReady, -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject*, GAsyncResult* result, gpointer self) { static_cast<SelfTest*>(self)->OnPageReady(result); }, this);
}

void SelfTest::OnPageReady(GAsyncResult* result) {
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(view_, result, &error);
  if (!value) return Finish(Failure("bridge round trip failed", error));
  int width = 0, height = 0;
  gtk_window_get_size(window_, &width, &height);
  GList* icons = gtk_window_get_icon_list(window_);
  std::printf("title: %s\npage title: %s\nsize: %dx%d\npage size: %s\nicon sizes: %u\nbridge: %s\n",
              gtk_window_get_title(window_), Property(value, "title").c_str(), width, height,
              Property(value, "size").c_str(), g_list_length(icons), Property(value, "answer").c_str());
  g_list_free(icons);
  g_object_unref(value);
  std::fflush(stdout);

  // Probes sit at the top left. Simulated clicks take the X window's pixels:
  // the page's zoom times the screen's scale.
  const double zoom = webkit_web_view_get_zoom_level(view_) * gtk_widget_get_scale_factor(GTK_WIDGET(view_));
  probe_x_ = static_cast<int>(80 * zoom);
  plain_y_ = static_cast<int>(15 * zoom);
  field_y_ = static_cast<int>(55 * zoom);
  RightClick("beside fields", [this] { RightClick("in a field", [this] { PressReloadKeys(); }); });
}

void SelfTest::RightClick(const char* where, std::function<void()> next) {
  menu_ = "none";
  GdkWindow* target = gtk_widget_get_window(GTK_WIDGET(view_));
  const int y = std::string(where) == "in a field" ? field_y_ : plain_y_;
  gdk_test_simulate_button(target, probe_x_, y, 3, static_cast<GdkModifierType>(0), GDK_BUTTON_PRESS);
  gdk_test_simulate_button(target, probe_x_, y, 3, static_cast<GdkModifierType>(0), GDK_BUTTON_RELEASE);
  After(1000, [this, where = std::string(where), next = std::move(next)] {
    std::printf("menu %s: %s\n", where.c_str(), menu_.c_str());
    std::fflush(stdout);
    next();
  });
}

void SelfTest::PressReloadKeys() {
  GdkWindow* target = gtk_widget_get_window(GTK_WIDGET(view_));
  const struct {
    guint key;
    int modifiers;
  } presses[] = {{GDK_KEY_F5, 0}, {GDK_KEY_r, GDK_CONTROL_MASK}, {GDK_KEY_R, GDK_CONTROL_MASK | GDK_SHIFT_MASK}};
  for (const auto& p : presses) {
    const auto modifiers = static_cast<GdkModifierType>(p.modifiers);
    gdk_test_simulate_key(target, -1, -1, p.key, modifiers, GDK_KEY_PRESS);
    gdk_test_simulate_key(target, -1, -1, p.key, modifiers, GDK_KEY_RELEASE);
  }
  After(1500, [this] {
    webkit_web_view_call_async_javascript_function(
        view_, kPageKept, -1, nullptr, nullptr, nullptr, nullptr,
        [](GObject*, GAsyncResult* result, gpointer self) { static_cast<SelfTest*>(self)->OnReloadChecked(result); },
        this);
  });
}

void SelfTest::OnReloadChecked(GAsyncResult* result) {
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(view_, result, nullptr);
  const bool kept = value != nullptr && jsc_value_is_boolean(value) && jsc_value_to_boolean(value);
  if (value) g_object_unref(value);
  std::printf("reload keys: %s\n", kept ? "page kept" : "page reloaded");
  std::fflush(stdout);
  TakeSnapshot();
}

void SelfTest::TakeSnapshot() {
  auto font = FindChineseFont();
  if (!font) return Finish(font.error().text);
  std::printf("Chinese font: %s\n", font->c_str());
  std::fflush(stdout);
  webkit_web_view_get_snapshot(
      view_, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
      [](GObject*, GAsyncResult* result, gpointer self) { static_cast<SelfTest*>(self)->OnSnapshot(result); }, this);
}

void SelfTest::OnSnapshot(GAsyncResult* result) {
  GError* error = nullptr;
  cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(view_, result, &error);
  if (!surface) return Finish(Failure("snapshot failed", error));
  std::string why;
  if (cairo_surface_write_to_png(surface, png_.c_str()) != CAIRO_STATUS_SUCCESS) why = "cannot write " + png_;
  cairo_surface_destroy(surface);
  Finish(why);
}

void SelfTest::Finish(std::string error) { done_(std::move(error)); }

void SelfTest::After(unsigned milliseconds, std::function<void()> next) {
  auto* work = new std::function<void()>(std::move(next));
  g_timeout_add(
      milliseconds,
      [](gpointer data) -> gboolean {
        auto* w = static_cast<std::function<void()>*>(data);
        (*w)();
        delete w;
        return G_SOURCE_REMOVE;
      },
      work);
}

}  // namespace shell
