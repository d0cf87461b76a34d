#include "shell/gtk_runtime.h"

#include <cstdio>
#include <sstream>

#include "platform/dialog_folder.h"
#include "platform/open_with_default_app.h"
#include "shell/main_thread.h"

namespace shell {

namespace {

GtkMessageType MessageType(Platform::MessageKind kind) {
  switch (kind) {
    case Platform::MessageKind::Question:
      return GTK_MESSAGE_QUESTION;
    case Platform::MessageKind::Warning:
      return GTK_MESSAGE_WARNING;
    case Platform::MessageKind::Error:
      return GTK_MESSAGE_ERROR;
    case Platform::MessageKind::Info:
      break;
  }
  return GTK_MESSAGE_INFO;
}

void AddFilters(GtkFileChooser* chooser, const std::vector<Platform::FileFilter>& filters) {
  for (const auto& f : filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.display_name.c_str());
    std::stringstream patterns(f.pattern);
    std::string pattern;
    while (std::getline(patterns, pattern, ';'))
      if (!pattern.empty()) gtk_file_filter_add_pattern(filter, Platform::AnyCasePattern(pattern).c_str());
    gtk_file_chooser_add_filter(chooser, filter);
  }
}

}  // namespace

Lib::Result<std::string> GtkRuntime::FileDialog(const Platform::FileDialogOptions& options,
                                                GtkFileChooserAction action) {
  return CallOnMain<Lib::Result<std::string>>([&]() -> Lib::Result<std::string> {
    const bool save = action == GTK_FILE_CHOOSER_ACTION_SAVE;
    GtkWidget* dialog =
        gtk_file_chooser_dialog_new(options.title.c_str(), window_, action, "_Cancel", GTK_RESPONSE_CANCEL,
                                    save ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    if (save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    const auto settings = Platform::DialogSettingsFile();
    const std::string folder = !options.default_directory.empty() ? options.default_directory
                               : settings                         ? Platform::DialogStartFolder(*settings).string()
                                                                  : std::string();
    if (!folder.empty()) gtk_file_chooser_set_current_folder(chooser, folder.c_str());
    if (save && !options.default_filename.empty())
      gtk_file_chooser_set_current_name(chooser, options.default_filename.c_str());
    AddFilters(chooser, options.filters);
    std::string chosen;
    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
      if (char* name = gtk_file_chooser_get_filename(chooser)) {
        chosen = name;
        g_free(name);
        if (settings)
          if (auto kept = Platform::RememberDialogFolder(*settings, chosen); !kept)
            std::printf("dialog folder not kept: %s\n", kept.error().text.c_str());
      }
    }
    gtk_widget_destroy(dialog);
    return chosen;
  });
}

Lib::Result<std::string> GtkRuntime::OpenFileDialog(const Platform::FileDialogOptions& options) {
  return FileDialog(options, GTK_FILE_CHOOSER_ACTION_OPEN);
}

Lib::Result<std::string> GtkRuntime::SaveFileDialog(const Platform::FileDialogOptions& options) {
  return FileDialog(options, GTK_FILE_CHOOSER_ACTION_SAVE);
}

Lib::Result<std::string> GtkRuntime::MessageDialog(const Platform::MessageDialogOptions& options) {
  return CallOnMain<Lib::Result<std::string>>([&]() -> Lib::Result<std::string> {
    const bool question = options.kind == Platform::MessageKind::Question;
    GtkWidget* dialog =
        gtk_message_dialog_new(window_, GTK_DIALOG_MODAL, MessageType(options.kind),
                               question ? GTK_BUTTONS_YES_NO : GTK_BUTTONS_OK, "%s", options.message.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), options.title.c_str());
    int response = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    switch (response) {
      case GTK_RESPONSE_YES:
        return std::string("Yes");
      case GTK_RESPONSE_NO:
        return std::string("No");
      case GTK_RESPONSE_OK:
        return std::string("Ok");
      default:
        return std::string();
    }
  });
}

void GtkRuntime::WindowFullscreen() {
  PostToMain([w = window_] { gtk_window_fullscreen(w); });
}

void GtkRuntime::WindowUnfullscreen() {
  PostToMain([w = window_] { gtk_window_unfullscreen(w); });
}

void GtkRuntime::CloseWindow() {
  PostToMain([this] {
    // Two confirmed closes may be queued; the window goes once.
    if (closed_) return;
    closed_ = true;
    gtk_widget_destroy(GTK_WIDGET(window_));
  });
}

Lib::Status GtkRuntime::ClipboardSetText(const std::string& text) {
  PostToMain([text] { gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), text.c_str(), -1); });
  return {};
}

Lib::Status GtkRuntime::OpenWithDefaultApplication(const std::string& path) {
  return Platform::OpenWithDefaultApp(path);
}

}  // namespace shell
