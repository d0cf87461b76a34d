#include "shell/window_place.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/window_geometry.h"

namespace shell {

namespace {

struct Tracker {
  std::filesystem::path file;
  Platform::WindowGeometry normal;  // the last size and place while neither maximized nor full screen
  bool maximized = false;
  bool fullscreen = false;
};

std::vector<Platform::ScreenArea> WorkAreas(GtkWindow* window) {
  std::vector<Platform::ScreenArea> areas;
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    GdkRectangle r;
    gdk_monitor_get_workarea(gdk_display_get_monitor(display, i), &r);
    areas.push_back({r.x, r.y, r.width, r.height});
  }
  return areas;
}

gboolean OnConfigure(GtkWindow* window, GdkEvent*, Tracker* t) {
  if (t->maximized || t->fullscreen) return FALSE;
  gtk_window_get_size(window, &t->normal.width, &t->normal.height);
  gtk_window_get_position(window, &t->normal.x, &t->normal.y);
  t->normal.has_position = true;
  return FALSE;
}

gboolean OnWindowState(GtkWindow*, GdkEventWindowState* event, Tracker* t) {
  t->maximized = event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED;
  t->fullscreen = event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN;
  return FALSE;
}

void OnDestroy(GtkWindow*, Tracker* t) {
  Platform::WindowGeometry saved = t->normal;
  saved.maximized = t->maximized;
  if (auto written = Platform::SaveWindowGeometry(t->file, saved); !written)
    std::printf("window place not saved: %s\n", written.error().text.c_str());
}

}  // namespace

void RememberWindowPlace(GtkWindow* window, int default_width, int default_height) {
  auto file = Platform::WindowGeometryFile();
  // The default fits the screen too: at a scale of 2 a 1920 x 1080 screen
  // holds only 960 x 540.
  Platform::WindowGeometry start{default_width, default_height};
  if (file)
    if (auto saved = Platform::LoadWindowGeometry(*file)) start = *saved;
  start = Platform::FitToScreens(start, WorkAreas(window));
  GdkGeometry smallest{};
  smallest.min_width = Platform::kMinWindowWidth;
  smallest.min_height = Platform::kMinWindowHeight;
  gtk_window_set_geometry_hints(window, nullptr, &smallest, GDK_HINT_MIN_SIZE);
  gtk_window_set_default_size(window, start.width, start.height);
  if (start.has_position) gtk_window_move(window, start.x, start.y);
  if (start.maximized) gtk_window_maximize(window);
  if (!file) return;  // no home folder: nothing to save to

  auto* tracker = new Tracker{*file, start};
  g_object_set_data_full(G_OBJECT(window), "dalvero-window-place", tracker,
                         [](gpointer t) { delete static_cast<Tracker*>(t); });
  g_signal_connect(window, "configure-event", G_CALLBACK(OnConfigure), tracker);
  g_signal_connect(window, "window-state-event", G_CALLBACK(OnWindowState), tracker);
  g_signal_connect(window, "destroy", G_CALLBACK(OnDestroy), tracker);
}

}  // namespace shell
