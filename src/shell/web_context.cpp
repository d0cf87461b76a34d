#include "shell/web_context.h"

#include <string>

#include "lib/user_folders.h"

namespace shell {

WebKitWebContext* NewWebContext() {
  auto cache = Lib::UserFolder(Lib::UserFolderKind::Cache);
  WebKitWebsiteDataManager* data = nullptr;
  if (cache) {
    const std::string folder = (*cache / "webkit").string();
    data = webkit_website_data_manager_new("base-data-directory", folder.c_str(), "base-cache-directory",
                                           folder.c_str(), nullptr);
  } else {
    data = webkit_website_data_manager_new_ephemeral();
  }
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  return context;
}

}  // namespace shell
