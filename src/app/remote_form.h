// The fields of one data request, read as form values: from the URL's query,
// from a URL-encoded body (its values count first) and from a multipart
// body (its values count last); of a repeated field the first value counts.
// Multipart bodies keep at most 10 MiB of file content in memory; larger
// file parts continue in private temporary files, removed with the form.
// A form belongs to one request thread.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "app/remote_uploads.h"
#include "lib/result.h"
#include "platform/http_routes.h"

namespace app {

inline constexpr std::size_t kFormMemoryBytes = std::size_t{10} << 20;

struct UploadedFile {
  std::string name;      // the sender's name, reduced to its last path element
  std::string data;      // the content, when it stayed in memory
  RemoveOnExit spilled;  // otherwise the file holding it

  Lib::Result<std::string> ReadAll() const;
  // Copies the content to a new file at `path` (created or truncated).
  Lib::Status SaveAs(const std::string& path) const;
};

class RemoteForm {
 public:
  static Lib::Result<RemoteForm> Read(const httplib::Request& req, Platform::RequestBody& body);

  // The first value of the field, or an empty text. Valid while the form
  // lives; a pushed "data" field may be many megabytes, so it is not copied.
  const std::string& Value(const std::string& name) const;
  // The first file part of that name.
  Lib::Result<const UploadedFile*> File(const std::string& name) const;

 private:
  void Add(std::multimap<std::string, std::string> values);

  std::map<std::string, std::string> values_;
  std::map<std::string, UploadedFile> files_;
};

// A "replace" field reads true when its text in upper case is "TRUE".
bool FieldReadsTrue(std::string text);

}  // namespace app
