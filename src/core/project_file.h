// The project file format (".QOVE"): the view document and the editor
// store's database image, protected with keys that every copy of the
// program can derive. Layout: docs/formats/project-file.md.
// Stateless and thread-safe; the key set is passed in as a snapshot.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/key.h"
#include "lib/result.h"

namespace Core {

struct ProjectContents {
  std::string viewData;
  std::string dbData;
  std::string serverKey;  // as carried by the file, possibly empty
};

// Writes the file with `keys`. The target is replaced only when the whole
// file has been written; on any failure it keeps its old content.
Lib::Status WriteProjectFile(const KeyMaterial& keys, const std::filesystem::path& target, std::string_view db_image,
                             std::string_view view_data);

// Reads and checks a project file; gives nothing but the error on failure.
Lib::Result<ProjectContents> ReadProjectFile(const std::filesystem::path& file);

}  // namespace Core
