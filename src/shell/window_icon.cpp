#include "shell/window_icon.h"

#include <string>

namespace shell {

namespace {

constexpr const char* kIconFolder = "/app/dalvero/Dalvero/icons/";

}  // namespace

void SetWindowIcon(GtkWindow* window) {
  GList* icons = nullptr;
  if (char** names = g_resources_enumerate_children(kIconFolder, G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr)) {
    for (char** name = names; *name != nullptr; ++name) {
      std::string path = std::string(kIconFolder) + *name;
      if (GdkPixbuf* icon = gdk_pixbuf_new_from_resource(path.c_str(), nullptr)) icons = g_list_append(icons, icon);
    }
    g_strfreev(names);
  }
  gtk_window_set_icon_list(window, icons);
  g_list_free_full(icons, g_object_unref);
}

}  // namespace shell
