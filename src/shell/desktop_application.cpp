#include "shell/desktop_application.h"

#include <cstdio>
#include <memory>

namespace shell {

namespace {

using ApplicationPtr = std::unique_ptr<GtkApplication, decltype(&g_object_unref)>;

// Sends the file or the activation to the running window and waits until
// the message has left.
Lib::Status HandOver(GtkApplication* application, const WindowOptions& options) {
  GApplication* g = G_APPLICATION(application);
  if (options.file) {
    GFile* file = g_file_new_for_path(options.file->Path.c_str());
    g_application_open(g, &file, 1, "");
    g_object_unref(file);
  } else {
    g_application_activate(g);
  }
  if (GDBusConnection* bus = g_application_get_dbus_connection(g)) {
    GError* error = nullptr;
    if (!g_dbus_connection_flush_sync(bus, nullptr, &error)) {
      std::string text = error->message;
      g_error_free(error);
      return Lib::Fail("cannot reach the running window: " + text);
    }
  }
  if (options.file)
    std::printf("Handed %s to the running Dalvero window.\n", options.file->Path.c_str());
  else
    std::printf("Dalvero is running already: its window was brought to the front.\n");
  return {};
}

}  // namespace

Lib::Status RunDesktopApplication(int argc, char** argv, const WindowOptions& options) {
  // The diagnostic run clicks and types with core X events, which
  // multi-device input would not deliver.
  if (!options.self_test_png.empty()) gdk_disable_multidevice();
  if (!gtk_init_check(&argc, &argv)) return Lib::Fail("cannot open the display");
  const bool alone = options.new_window || !options.self_test_png.empty();
  auto flags = static_cast<GApplicationFlags>(G_APPLICATION_HANDLES_OPEN |
                                              (alone ? G_APPLICATION_NON_UNIQUE : G_APPLICATION_DEFAULT_FLAGS));
  ApplicationPtr application(gtk_application_new(kApplicationId, flags), g_object_unref);
  GError* error = nullptr;
  // Without a session bus GLib registers a plain local instance.
  if (!g_application_register(G_APPLICATION(application.get()), nullptr, &error)) {
    std::string text = error ? error->message : "unknown error";
    if (error) g_error_free(error);
    return Lib::Fail("cannot register the application: " + text);
  }
  if (g_application_get_is_remote(G_APPLICATION(application.get()))) return HandOver(application.get(), options);
  return RunDesktopWindow(application.get(), options);
}

}  // namespace shell
