#include "shell/gtk_shell.h"

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>

#include "app/app.h"
#include "app/bridge_host.h"
#include "app/bridge_messages.h"
#include "app/operation_catalogue.h"
#include "app/window_close.h"
#include "platform/window_geometry.h"
#include "platform/worker_pool.h"
#include "shell/gtk_runtime.h"
#include "shell/main_thread.h"
#include "shell/self_test.h"
#include "shell/web_context.h"
#include "shell/web_view_guard.h"
#include "shell/window_icon.h"
#include "shell/window_place.h"

namespace shell {

namespace {

constexpr const char* kTitle = "Dalvero";
constexpr const char* kScheme = "dalvero";
constexpr const char* kStartPage = "dalvero://app/index.html";
constexpr const char* kMessageHandler = "dalvero";
constexpr int kWidth = 1280;
constexpr int kHeight = 768;
constexpr unsigned kWorkerThreads = 8;
// The designer page's own background (the dark theme's), so the window shows
// one colour from its first frame to the drawn page.
constexpr GdkRGBA kPageBackground{18 / 255.0, 18 / 255.0, 18 / 255.0, 1.0};

class DesktopWindow {
 public:
  DesktopWindow(GtkApplication* application, const WindowOptions& options)
      : options_(options), application_(application) {}

  ~DesktopWindow() {
    if (context_) g_object_unref(context_);
  }

  Lib::Status Run() {
    if (options_.file) app_.HandLaunchFile(*options_.file);
    CreateWindow();
    ListenToLaterLaunches();
    startup_ = std::thread([this] { app_.startup(runtime_.get()); });
    gtk_main();
    startup_.join();
    if (!self_test_error_.empty()) return Lib::Fail(self_test_error_);
    return {};
  }

 private:
  void CreateWindow() {
    window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(window_, kTitle);
    gtk_window_set_application(window_, application_);
    SetWindowIcon(window_);
    PaintWindowBackground();
    RememberWindowPlace(window_, kWidth, kHeight);
    runtime_ = std::make_unique<GtkRuntime>(window_);
    host_ = std::make_unique<app::BridgeHost>(app_, *runtime_, app::AssetOrigin{"dalvero://app", ""});
    sink_ =
        runtime_->Events().AddSink([this](const std::string& name, const nlohmann::json& values, const void* origin) {
          if (origin != this) Evaluate(app::WindowEventScript(name, values));
        });

    context_ = NewWebContext();
    webkit_web_context_register_uri_scheme(
        context_, kScheme,
        [](WebKitURISchemeRequest* request, gpointer self) { static_cast<DesktopWindow*>(self)->ServeAsset(request); },
        this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
    webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    g_signal_connect(content, "script-message-received::dalvero",
                     G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self) {
                       static_cast<DesktopWindow*>(self)->OnScriptMessage(result);
                     }),
                     this);
    webkit_user_content_manager_register_script_message_handler(content, kMessageHandler);
    std::string catalogue = app::WindowCatalogueScript(app::OperationCatalogue::Instance().Describe());
    WebKitUserScript* script = webkit_user_script_new(catalogue.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);

    view_ = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager", content, nullptr));
    WebKitSettings* settings = webkit_web_view_get_settings(view_);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
    webkit_web_view_set_background_color(view_, &kPageBackground);

    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    g_signal_connect(window_, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                       return static_cast<DesktopWindow*>(self)->KeepOpen();
                     }),
                     this);
    g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer) { gtk_main_quit(); }), nullptr);
    GuardWebView(window_, view_);
    KeepPageMinimumSize();
    FollowPageTitle();
    if (!options_.self_test_png.empty()) StartSelfTestOnLoad();
    webkit_web_view_load_uri(view_, kStartPage);
    gtk_widget_show_all(GTK_WIDGET(window_));
  }

  // GTK paints the window long before the web view has drawn its page (seconds
  // on a busy machine); in the page's colour that wait is not a light flash.
  void PaintWindowBackground() {
    gchar* colour = gdk_rgba_to_string(&kPageBackground);
    const std::string rule = std::string("window { background-color: ") + colour + "; }";
    g_free(colour);
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, rule.c_str(), -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window_)), GTK_STYLE_PROVIDER(css),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
  }

  // A window smaller than the workspace needs zooms the page out instead of
  // cutting off the canvas and the right panel.
  void KeepPageMinimumSize() {
    g_signal_connect(view_, "size-allocate", G_CALLBACK(+[](GtkWidget* view, GdkRectangle* area, gpointer) {
                       const double zoom = Platform::PageZoom(area->width, area->height);
                       auto* web_view = WEBKIT_WEB_VIEW(view);
                       if (std::abs(webkit_web_view_get_zoom_level(web_view) - zoom) > 1e-3)
                         webkit_web_view_set_zoom_level(web_view, zoom);
                     }),
                     nullptr);
  }

  // The page's title (with its unsaved mark) is the window's title.
  void FollowPageTitle() {
    g_signal_connect(view_, "notify::title", G_CALLBACK(+[](WebKitWebView* view, GParamSpec*, gpointer window) {
                       const char* title = webkit_web_view_get_title(view);
                       gtk_window_set_title(GTK_WINDOW(window), title && *title ? title : kTitle);
                     }),
                     window_);
  }

  void StartSelfTestOnLoad() {
    self_test_ = std::make_unique<SelfTest>(window_, view_, options_.self_test_png, [this](std::string error) {
      self_test_error_ = std::move(error);
      gtk_widget_destroy(GTK_WIDGET(window_));
    });
    g_signal_connect(view_, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer test) {
                       if (event == WEBKIT_LOAD_FINISHED) static_cast<SelfTest*>(test)->OnLoadFinished();
                     }),
                     self_test_.get());
  }

  // A later launch sends its file ("open") or asks for the window ("activate").
  void ListenToLaterLaunches() {
    g_signal_connect(application_, "activate", G_CALLBACK(+[](GApplication*, gpointer self) {
                       gtk_window_present(static_cast<DesktopWindow*>(self)->window_);
                     }),
                     this);
    g_signal_connect(application_, "open",
                     G_CALLBACK(+[](GApplication*, GFile** files, gint count, gchar*, gpointer self) {
                       static_cast<DesktopWindow*>(self)->OpenHandedFiles(files, count);
                     }),
                     this);
  }

  void OpenHandedFiles(GFile** files, int count) {
    for (int i = 0; i < count; ++i) {
      char* path = g_file_get_path(files[i]);
      if (path == nullptr) continue;
      if (auto kind = app::LaunchFileKind(path)) {
        std::printf("launch file: %s (%s)\n", path, kind->c_str());
        std::fflush(stdout);
        app::LaunchFile file;
        file.Path = path;
        file.Kind = *kind;
        app_.HandLaunchFile(std::move(file));
      }
      g_free(path);
    }
    gtk_window_present(window_);
  }

  // The window stays; a confirmed close destroys it once the main loop runs again.
  gboolean KeepOpen() {
    if (!options_.self_test_png.empty()) return FALSE;
    app::CloseIfConfirmed(app_, *runtime_);
    return TRUE;
  }

  void Evaluate(std::string script) {
    PostToMain([this, script = std::move(script)] {
      webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
    });
  }

  void OnScriptMessage(WebKitJavascriptResult* result) {
    char* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
    std::string message = text ? text : "";
    g_free(text);
    workers_.Post([this, message = std::move(message)] {
      std::string reply = host_->AnswerWindowMessage(message, this);
      if (!reply.empty()) Evaluate(std::move(reply));
    });
  }

  void ServeAsset(WebKitURISchemeRequest* request) {
    app::AssetRequest asset;
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    asset.method = method ? method : "GET";
    asset.url = webkit_uri_scheme_request_get_uri(request);
    asset.path = webkit_uri_scheme_request_get_path(request);
    if (auto q = asset.url.find('?'); q != std::string::npos) asset.raw_query = asset.url.substr(q + 1);
    if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
      SoupMessageHeadersIter iter;
      soup_message_headers_iter_init(&iter, headers);
      const char* name;
      const char* value;
      while (soup_message_headers_iter_next(&iter, &name, &value)) asset.headers.emplace(name, value);
    }
    if (GInputStream* body = webkit_uri_scheme_request_get_http_body(request)) {
      char buffer[65536];
      gssize n;
      while ((n = g_input_stream_read(body, buffer, sizeof buffer, nullptr, nullptr)) > 0)
        asset.body.append(buffer, static_cast<std::size_t>(n));
      g_object_unref(body);
    }
    g_object_ref(request);
    workers_.Post([this, request, asset = std::move(asset)] {
      auto response = std::make_shared<app::AssetResponse>(host_->ServeAsset(asset));
      PostToMain([request, response] { Finish(request, *response); });
    });
  }

  static void Finish(WebKitURISchemeRequest* request, app::AssetResponse& response) {
    GBytes* bytes = g_bytes_new(response.body.data(), response.body.size());
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* answer = webkit_uri_scheme_response_new(stream, static_cast<gint64>(response.body.size()));
    webkit_uri_scheme_response_set_status(answer, static_cast<guint>(response.status), nullptr);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : response.headers) {
      if (name == "Content-Type" && !value.empty()) webkit_uri_scheme_response_set_content_type(answer, value.c_str());
      soup_message_headers_append(headers, name.c_str(), value.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(answer, headers);  // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, answer);
    g_object_unref(answer);
    g_object_unref(stream);
    g_bytes_unref(bytes);
    g_object_unref(request);
  }

  WindowOptions options_;
  GtkApplication* application_;
  WebKitWebContext* context_ = nullptr;
  app::App app_;
  std::unique_ptr<GtkRuntime> runtime_;
  std::unique_ptr<app::BridgeHost> host_;
  // Last, so its jobs end before what they use goes.
  Platform::WorkerPool workers_{kWorkerThreads};
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  int sink_ = 0;
  std::thread startup_;
  std::unique_ptr<SelfTest> self_test_;
  std::string self_test_error_;
};

}  // namespace

Lib::Status RunDesktopWindow(GtkApplication* application, const WindowOptions& options) {
  DesktopWindow window(application, options);
  return window.Run();
}

}  // namespace shell
