// The program's per-user folders, following the XDG base directory rules:
// settings below $XDG_CONFIG_HOME/dalvero, caches below
// $XDG_CACHE_HOME/dalvero, state kept between runs below
// $XDG_STATE_HOME/dalvero. A variable that is unset, empty or not absolute
// falls back to ~/.config, ~/.cache or ~/.local/state. Folders are named,
// not created.
// Thread-safe (reads the environment only).
#pragma once

#include <filesystem>

#include "lib/result.h"

namespace Lib {

enum class UserFolderKind { Config, Cache, State };

// $HOME, else the user's entry in the password database.
Result<std::filesystem::path> HomeFolder();

// The folder's path, or an error when no home folder can be found.
Result<std::filesystem::path> UserFolder(UserFolderKind kind);

// Creates `folder` and its missing parents, readable by the user only.
Status CreateUserFolder(const std::filesystem::path& folder);

}  // namespace Lib
