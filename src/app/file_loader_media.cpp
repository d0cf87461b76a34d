// The loader's stored-media branch: a media name in the request's URL
// ("/Zelmora" + nine characters + view id + "QOV" + component id or "-" +
// "." + tail) names one MEDIA row of the store of the current mode.
#include <string>
#include <string_view>
#include <vector>

#include "app/file_loader.h"
#include "app/operation_answers.h"
#include "editor/media_rows.h"
#include "lib/media_type.h"

namespace app {

namespace {

constexpr std::string_view kReferencePrefix = "/Zelmora";
constexpr std::size_t kReferenceHead = 17;  // "/Zelmora" and nine random characters

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  if (from.empty()) return;
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

std::vector<std::string> SplitAll(const std::string& text, std::string_view separator) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (std::size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
    pieces.push_back(text.substr(start, at - start));
    start = at + separator.size();
  }
  pieces.push_back(text.substr(start));
  return pieces;
}

// Types a browser would run as a document of their own (script included).
bool ActiveType(std::string_view type) {
  type = type.substr(0, type.find(';'));
  return type == "text/html" || type == "application/xhtml+xml" || type == "image/svg+xml" || type == "text/xml" ||
         type == "application/xml" || type == "text/xsl" || type.ends_with("+xml");
}

void Refuse(AssetResponse& w, std::string body) {
  w.status = 400;
  w.body = std::move(body);
}

}  // namespace

void FileLoader::serveMedia(AssetResponse& w, const AssetRequest& r) {
  std::string name = r.url;
  // An empty form would match everywhere; it stands for "not known yet".
  for (const std::string& form : {origin_.scheme_form, origin_.http_form})
    if (!form.empty()) ReplaceAll(name, form + "/", "/");
  if (name.starts_with(kReferencePrefix))
    name = "/" + (name.size() > kReferenceHead ? name.substr(kReferenceHead) : std::string());

  const std::vector<std::string> pieces = SplitAll(name, "QOV");
  if (pieces.size() < 2) return Refuse(w, "FileLoader ServeHTTP len(urls)<0 " + r.path);
  const std::string& last = pieces.back();
  std::string com_id = last.substr(0, last.find('.'));
  if (com_id == "-") com_id.clear();
  const std::string& before = pieces[pieces.size() - 2];
  // An empty piece ("QOVQOV") gives an empty view id, which names no row.
  std::string view_id = before.empty() ? std::string() : before.substr(1);

  auto store = app_.StoreForMode();
  if (!store) return Refuse(w, ErrorText("ServeHTTP Select " + r.path + " failed"));
  auto row = Editor::GetMedia(*store, view_id, com_id);
  if (!row)
    return Refuse(w, row.error().Is(Lib::ErrorKind::Io) ? ErrorText("ServeHTTP Could not read file " + r.path)
                                                        : ErrorText("ServeHTTP Select " + r.path + " failed"));
  if (!row->has_value()) return Refuse(w, ErrorText("ServeHTTP No " + r.path + " file"));

  auto& media = **row;
  auto type = Lib::GetMIMEType(media.Name);
  if (type) {
    w.SetHeader("Content-Type", *type);
    w.SetHeader("Access-Control-Expose-Headers", "Content-Type");
  } else {
    w.SetHeader("Content-Type", "");
  }
  // Media may come from anyone on the LAN (console uploads) and are served
  // under the bridge's own origin: never let one run as a page there.
  // Images, SVG included, still show in an <img>, which ignores both.
  w.SetHeader("X-Content-Type-Options", "nosniff");
  w.SetHeader("Content-Security-Policy", "sandbox");
  if (type && ActiveType(*type)) w.SetHeader("Content-Disposition", "attachment");
  w.status = 200;
  w.body = std::move(media.Data);
}

}  // namespace app
