// "/QOV/...": the carried template files as a read-only file tree. Only
// carried paths under "templates/static/" exist here; the file system and
// the rest of the carried files are out of reach whatever the path says.
#include <algorithm>
#include <set>
#include <string_view>

#include "app/remote_routes.h"
#include "lib/ascii_case.h"
#include "lib/media_type.h"
#include "platform/carried_files.h"

namespace app {

namespace {

// Request paths begin with this prefix and its length is cut off to get the carried name, e.g.
// "/QOV/templates/static/a.css" becomes "templates/static/a.css".
constexpr std::string_view kMount = "/QOV/";
constexpr std::string_view kTemplates = "templates/static/";

// Media type of content whose name says nothing: a few signatures, then
// text or binary.
std::string SniffContentType(std::string_view data) {
  // Only the first 512 bytes are examined, so the cost does not grow with the file; the
  // control-byte scan below also stops there.
  data = data.substr(0, 512);
  if (data.starts_with("\x89PNG\r\n\x1a\n")) return "image/png";
  if (data.starts_with("\xff\xd8\xff")) return "image/jpeg";
  if (data.starts_with("GIF87a") || data.starts_with("GIF89a")) return "image/gif";
  if (data.starts_with("%PDF-")) return "application/pdf";
  // HTML is recognised from the first 16 bytes, lowered, after leading whitespace, e.g. "
  // <!DOCTYPE html>" lowers to "  <!doctype html>" and matches at position 2.
  std::string head = Lib::AsciiLower(data.substr(0, 16));
  auto start = head.find_first_not_of(" \t\r\n");
  if (start != std::string::npos && (head.compare(start, 9, "<!doctype") == 0 || head.compare(start, 5, "<html") == 0))
    return "text/html; charset=utf-8";
  // Any control byte other than tab, newline, carriage return, form feed or escape marks the
  // content as binary; otherwise it is served as UTF-8 text.
  for (unsigned char c : data)
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != 0x1b) return "application/octet-stream";
  return "text/plain; charset=utf-8";
}

// Escapes the five characters that matter in HTML text and quoted attributes; every other byte,
// UTF-8 sequences included, passes through unchanged.
std::string HtmlEscape(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&#34;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The template files below `dir` ("" is the root, otherwise it ends in "/").
std::vector<std::string_view> FilesBelow(const std::string& dir) {
  std::vector<std::string_view> out;
  // The root is listed from the templates directory, and the prefix filter drops anything outside
  // it, so a directory name outside "templates/static/" yields no files and ends in a 404.
  for (auto path : Platform::ListCarriedFiles(dir.empty() ? kTemplates : std::string_view(dir)))
    if (path.starts_with(kTemplates)) out.push_back(path);
  return out;
}

void Redirect(httplib::Response& res, const std::string& location) {
  // The target is path-escaped before it becomes the Location header; every canonicalising
  // redirect below is permanent.
  res.set_redirect(Platform::EscapePath(location), 301);
}

void ServeFile(httplib::Response& res, const std::string& name, std::string_view data) {
  // The name's extension decides the type; the content is sniffed only when that gives the generic
  // binary type.
  std::string type = Lib::MediaTypeOr(name);
  if (type == "application/octet-stream") type = SniffContentType(data);
  res.set_header("Accept-Ranges", "bytes");
  res.set_content(data.data(), data.size(), type);  // status left to httplib: 200, or 206 for a range
}

void ServeListing(httplib::Response& res, const std::string& dir, const std::vector<std::string_view>& files) {
  std::set<std::string> entries;
  for (auto path : files) {
    // Each file contributes its first component below dir, a plain name for a file or the name
    // with its slash for a subdirectory, e.g. dir "templates/static/" and
    // "templates/static/js/app.js" give "js/"; the set removes duplicates and sorts.
    std::string_view rest = path.substr(dir.size());
    auto slash = rest.find('/');
    entries.insert(std::string(slash == std::string_view::npos ? rest : rest.substr(0, slash + 1)));
  }
  std::string html = "<!doctype html>\n<meta name=\"viewport\" content=\"width=device-width\">\n<pre>\n";
  // The href is path-escaped and then HTML-escaped, while the visible text is only HTML-escaped.
  for (const auto& e : entries)
    html += "<a href=\"" + HtmlEscape(Platform::EscapePath(e)) + "\">" + HtmlEscape(e) + "</a>\n";
  html += "</pre>\n";
  res.set_content(html, "text/html; charset=utf-8");
}

}  // namespace

void templateFileHandler(const httplib::Request& req, httplib::Response& res, Platform::RequestBody&) {
  const std::string& url = req.path;  // cleaned, begins with kMount
  // A path ending in index.html redirects to its directory, e.g.
  // "/QOV/templates/static/index.html" to "/QOV/templates/static/", where the index is then
  // served.
  if (url.ends_with("/index.html"))
    return Redirect(res, url.substr(0, url.size() - std::string_view("index.html").size()));

  std::string name = url.substr(kMount.size());
  bool slash = name.ends_with('/');
  // The trailing slash is remembered and removed so that one name can be looked up both as a file
  // and as a directory.
  if (slash) name.pop_back();

  if (name.starts_with(kTemplates)) {
    if (auto data = Platform::FindCarriedFile(name)) {
      // A file asked for with a trailing slash is redirected to the slashless URL instead of being
      // served.
      if (slash) return Redirect(res, url.substr(0, url.size() - 1));
      return ServeFile(res, name, *data);
    }
  }
  // Not a carried file, so the name is tried as a directory; the empty name stands for the root.
  std::string dir = name.empty() ? std::string() : name + "/";
  auto files = FilesBelow(dir);
  // No template file lies below it, so the path is neither a file nor a directory.
  if (files.empty()) {
    res.status = 404;
    res.set_content("404 page not found\n", "text/plain; charset=utf-8");
    return;
  }
  // A directory asked for without its trailing slash is redirected to add it, so relative links in
  // its listing or index resolve inside it.
  if (!slash && !name.empty()) return Redirect(res, url + "/");
  // The index is served only for directories inside the templates tree; the root and "templates/"
  // always get a listing.
  if (auto index = Platform::FindCarriedFile(dir + "index.html"); index && dir.starts_with(kTemplates))
    return ServeFile(res, dir + "index.html", *index);
  ServeListing(res, dir, files);
}

}  // namespace app
