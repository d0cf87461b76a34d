/*
 * Reads a request's form fields and uploaded files into a RemoteForm. A url-encoded body is read
 * first, for POST, PUT and PATCH only; then the request's parsed params are added; then a
 * multipart body is streamed through MultipartSink. Because values go into a map by emplace, a
 * repeated name keeps its first value, so a body field wins over a query parameter. The sink keeps
 * text parts in memory and keeps file parts in memory until a shared budget runs out, after which
 * the part continues in a file on disk. UploadedFile then reads or copies from whichever place
 * holds the content.
 */
#include "app/remote_form.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

#include "lib/ascii_case.h"

namespace app {

namespace {

constexpr std::string_view kMultipart = "multipart/form-data";

// Value parts may use the file budget and 10 MiB more, as a browser form's
// text fields are never that large.
constexpr std::size_t kValueBytes = kFormMemoryBytes + (std::size_t{10} << 20);

// For example, "C:\\x\\a.csv" gives "a.csv" and "dir/" gives "".
std::string BaseName(const std::string& name) {
  auto slash = name.find_last_of("/\\");
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The media type of the Content-Type header, lower case, without parameters.
std::string MediaType(const httplib::Request& req) {
  // "Multipart/Form-Data; boundary=x" gives "multipart/form-data"; only trailing spaces are
  // trimmed.
  std::string type = req.get_header_value("Content-Type");
  type = type.substr(0, type.find(';'));
  while (!type.empty() && type.back() == ' ') type.pop_back();
  return Lib::AsciiLower(type);
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// Receives the parts of a multipart body into a form's values and files.
class MultipartSink {
 public:
  explicit MultipartSink(std::map<std::string, std::string>& values, std::map<std::string, UploadedFile>& files)
      : values_(values), files_(files) {}

  bool Header(const httplib::MultipartFormData& part) {
    // Each header first stores the part before it; returning false stops the body reader.
    if (!Finish()) return false;
    name_ = part.name;
    is_file_ = !part.filename.empty();
    // A fresh UploadedFile has no spill path, so its content is held in data.
    file_ = UploadedFile{BaseName(part.filename), {}, RemoveOnExit()};
    text_.clear();
    return true;
  }

  bool Content(const char* data, std::size_t n) {
    if (!is_file_) {
      // The check runs before appending, so text_ never exceeds value_budget_, and Finish's
      // subtraction cannot wrap.
      if (text_.size() + n > value_budget_) return Refuse("multipart: message too large");
      text_.append(data, n);
      return true;
    }
    if (out_) return Write(data, n);
    // file_budget_ is shared by all files and only shrinks in Finish, so earlier in-memory files
    // reduce the room later ones have.
    if (file_.data.size() + n <= file_budget_) {
      file_.data.append(data, n);
      return true;
    }
    // Past the memory budget: this part goes on in a file of its own.
    auto path = NewUploadFile("");
    if (!path) return Refuse(path.error().text);
    file_.spilled = RemoveOnExit(*path);
    out_.reset(std::fopen(path->c_str(), "wb"));
    if (!out_) return Refuse("open " + *path + ": " + std::strerror(errno));
    // The bytes held so far are written before the new chunk, keeping the part in order; clear
    // leaves the moved-from string definitely empty.
    std::string held = std::move(file_.data);
    file_.data.clear();
    return Write(held.data(), held.size()) && Write(data, n);
  }

  // Stores the part read last; false when its file could not be completed.
  bool Finish() {
    // There is nothing to store when no part has been started yet, or when the previous part was
    // already stored.
    if (name_.empty() && !is_file_ && text_.empty()) return true;
    if (!is_file_) {
      value_budget_ -= text_.size();
      values_.emplace(name_, std::move(text_));
    } else {
      if (out_) {
        std::FILE* f = out_.release();
        // Buffered writes reach the disk on close, so a close failure fails the whole part.
        if (std::fclose(f) != 0) return Refuse("close " + file_.spilled.path() + ": " + std::strerror(errno));
      } else {
        file_budget_ -= file_.data.size();
        // A spilled file counts against neither budget; min keeps the value budget from wrapping
        // below zero.
        value_budget_ -= std::min(value_budget_, file_.data.size());
      }
      // If two files share a name, map emplace keeps the first.
      files_.emplace(name_, std::move(file_));
    }
    name_.clear();
    is_file_ = false;
    text_.clear();
    return true;
  }

  const std::string& error() const { return error_; }

 private:
  bool Write(const char* data, std::size_t n) {
    if (n != 0 && std::fwrite(data, 1, n, out_.get()) != n)
      return Refuse("write " + file_.spilled.path() + ": " + std::strerror(errno));
    return true;
  }
  bool Refuse(std::string text) {
    error_ = std::move(text);
    return false;
  }

  std::map<std::string, std::string>& values_;
  std::map<std::string, UploadedFile>& files_;
  std::size_t file_budget_ = kFormMemoryBytes;
  std::size_t value_budget_ = kValueBytes;
  std::string name_;
  bool is_file_ = false;
  std::string text_;
  UploadedFile file_;
  std::unique_ptr<std::FILE, FileCloser> out_;
  std::string error_;
};

}  // namespace

Lib::Result<std::string> UploadedFile::ReadAll() const {
  // An empty spill path means the whole content is held in data.
  if (spilled.path().empty()) return data;
  std::ifstream in(spilled.path(), std::ios::binary);
  if (!in) return Lib::Fail("open " + spilled.path() + ": " + std::strerror(errno));
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Reaching end of file sets only the fail and eof flags, so bad() reports a real read error.
  if (in.bad()) return Lib::Fail("read " + spilled.path() + ": " + std::strerror(errno));
  return content;
}

Lib::Status UploadedFile::SaveAs(const std::string& path) const {
  std::unique_ptr<std::FILE, FileCloser> out(std::fopen(path.c_str(), "wb"));
  if (!out) return Lib::Fail("open " + path + ": " + std::strerror(errno));
  // A zero-length chunk counts as written, because fwrite returns 0 for it.
  auto write = [&](const char* p, std::size_t n) { return n == 0 || std::fwrite(p, 1, n, out.get()) == n; };
  bool ok = true;
  if (spilled.path().empty()) {
    ok = write(data.data(), data.size());
  } else {
    std::unique_ptr<std::FILE, FileCloser> in(std::fopen(spilled.path().c_str(), "rb"));
    if (!in) return Lib::Fail("open " + spilled.path() + ": " + std::strerror(errno));
    char buffer[65536];
    std::size_t n;
    while (ok && (n = std::fread(buffer, 1, sizeof buffer, in.get())) > 0) ok = write(buffer, n);
    if (std::ferror(in.get())) return Lib::Fail("read " + spilled.path() + ": " + std::strerror(errno));
  }
  if (!ok) return Lib::Fail("write " + path + ": " + std::strerror(errno));
  // The close is checked because data still buffered is written at that point.
  if (std::fclose(out.release()) != 0) return Lib::Fail("close " + path + ": " + std::strerror(errno));
  return {};
}

Lib::Result<RemoteForm> RemoteForm::Read(const httplib::Request& req, Platform::RequestBody& body) {
  RemoteForm form;
  const std::string content_type = req.get_header_value("Content-Type");
  bool body_form = req.method == "POST" || req.method == "PUT" || req.method == "PATCH";

  if (body_form && MediaType(req) == "application/x-www-form-urlencoded") {
    auto text = body.ReadAll(kFormMemoryBytes);
    // Every ReadAll failure is answered with this one text.
    if (!text) return Lib::Fail("http: POST too large");
    httplib::Params values;
    httplib::detail::parse_query_text(*text, values);
    form.Add(std::move(values));
  }
  // The params come after the body's values, so a body field keeps its value when the query
  // repeats the name.
  form.Add(req.params);

  // This search is case-sensitive and matches anywhere in the header, while httplib's check is
  // stricter; a mismatch is reported instead of silently leaving out the parts.
  if (content_type.find(kMultipart) != std::string::npos) {
    // httplib parses a multipart body only when the type leads the header.
    if (!req.is_multipart_form_data()) return Lib::Fail("request Content-Type isn't multipart/form-data");
    MultipartSink sink(form.values_, form.files_);
    bool ok = body.ReadMultipart([&](const httplib::MultipartFormData& part) { return sink.Header(part); },
                                 [&](const char* data, std::size_t n) { return sink.Content(data, n); });
    // The last part is stored only here, since Header stores only the part before it.
    if (ok) ok = sink.Finish();
    // An empty error means the body reader failed on its own, not the sink.
    if (!ok) return Lib::Fail(sink.error().empty() ? "multipart: malformed body" : sink.error());
  }
  return form;
}

void RemoteForm::Add(std::multimap<std::string, std::string> values) {
  for (auto& [name, value] : values) values_.emplace(name, std::move(value));
}

const std::string& RemoteForm::Value(const std::string& name) const {
  static const std::string kAbsent;
  auto it = values_.find(name);
  // A missing name returns a static empty string that stays valid for the whole program.
  return it == values_.end() ? kAbsent : it->second;
}

Lib::Result<const UploadedFile*> RemoteForm::File(const std::string& name) const {
  auto it = files_.find(name);
  if (it == files_.end()) return Lib::Fail("http: no such file");
  // The pointer stays valid while the form lives and files_ is not changed.
  return &it->second;
}

bool FieldReadsTrue(std::string text) {
  // The comparison is ASCII case-insensitive: "True" reads true, while " true" and "1" read false.
  for (auto& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text == "TRUE";
}

}  // namespace app
