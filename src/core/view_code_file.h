// The view code file format (".QOVC"): a finished view for display mode,
// protected by the user's password, with a signed view document and a
// signed, compressed database image. Layout: docs/formats/view-code-file.md.
// Stateless and thread-safe; writing takes a key set snapshot, reading
// needs no key set at all.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/key.h"
#include "lib/result.h"
#include "lib/xz.h"

namespace Core {

struct DecryptViewCodeResult {
  std::string ServerKey;
  std::string ViewData;
  std::string DbData;
  std::string ViewInfo;
};

struct ViewCodeLimits {
  // Largest decompressed database image accepted.
  std::uint64_t maxDbImage = std::uint64_t{2} << 30;
};

// Writes the file with `keys`. The target is replaced only when the whole
// file has been written; on any failure it keeps its old content.
Lib::Status WriteViewCodeFile(const KeyMaterial& keys, const std::filesystem::path& target, std::string_view db_image,
                              std::string_view view_data, std::string_view view_info, std::string_view password,
                              const Lib::XzSettings& compression = {});

Lib::Result<DecryptViewCodeResult> ImportViewCode(const std::filesystem::path& file, std::string_view password,
                                                  const ViewCodeLimits& limits = {});

// The document information of the first record, readable without password.
Lib::Result<std::string> ReadViewCodeInfo(const std::filesystem::path& file);

}  // namespace Core
