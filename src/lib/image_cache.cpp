#include "lib/image_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "lib/cipher.h"
#include "lib/file_io.h"
#include "lib/image_codec.h"
#include "lib/random_text.h"
#include "lib/user_folders.h"

namespace Lib {

namespace {

std::unexpected<Error> FileError(const char* op, const std::filesystem::path& path) {
  return Fail(std::string(op) + " " + path.string() + ": " + std::strerror(errno));
}

// The cache folder, checked to be ours: a real folder (not a link) that
// only its owner, this user, can enter.
Status PrepareFolder(const std::filesystem::path& folder) {
  if (auto made = CreateUserFolder(folder); !made) return made;
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0) return FileError("stat", folder);
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid() || (info.st_mode & 077) != 0)
    return Fail("cache folder " + folder.string() + " is not a private folder of this user");
  return {};
}

// Creates the file or empties an existing one.
Result<int> CreateCacheFile(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) return FileError("open", path);
  return fd;
}

Status WriteAndClose(int fd, const std::filesystem::path& path, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      auto error = FileError("write", path);
      ::close(fd);
      return error;
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) return FileError("close", path);
  return {};
}

// The truncated magnitude of a size, or nothing when it is not a usable int.
bool ToPixels(double value, int& out) {
  double t = std::trunc(std::fabs(value));
  if (!std::isfinite(t) || t > std::numeric_limits<int>::max()) return false;
  out = static_cast<int>(t);
  return true;
}

std::string CacheFileName(std::string_view extension) { return NewKey() + std::string(extension); }

std::string Address(const ImageCache& cache, const std::string& name) { return cache.origin + "/" + name; }

}  // namespace

Result<std::filesystem::path> UserImageCacheFolder() {
  auto cache = UserFolder(UserFolderKind::Cache);
  if (!cache) return std::unexpected(cache.error());
  return *cache / "images";
}

std::string NewImg(const ImageCache& cache, double width, double height) {
  int w = 0, h = 0;
  if (!ToPixels(width, w) || !ToPixels(height, h)) return "image: invalid size";
  auto image = NewTransparentImage(w, h);
  if (!image) return image.error().text;
  const std::string name = CacheFileName(".png");
  const std::filesystem::path path = cache.folder / name;
  if (auto folder = PrepareFolder(cache.folder); !folder) return folder.error().text;
  auto fd = CreateCacheFile(path);
  if (!fd) return fd.error().text;
  auto png = EncodePNG(*image);
  if (!png) {
    ::close(*fd);
    return png.error().text;
  }
  if (auto written = WriteAndClose(*fd, path, *png); !written) return written.error().text;
  return Address(cache, name);
}

std::string WriteToCache(const ImageCache& cache, std::string_view data_url) {
  const std::string name = CacheFileName(".jpg");
  auto comma = data_url.find(',');
  if (comma == std::string_view::npos || data_url.find(',', comma + 1) != std::string_view::npos)
    return "Invalid data URL";
  auto bytes = Base64Decode(data_url.substr(comma + 1));
  if (!bytes) return bytes.error().text;
  auto image = DecodeJPEG(*bytes);
  if (!image) return image.error().text;
  const std::filesystem::path path = cache.folder / name;
  if (auto folder = PrepareFolder(cache.folder); !folder) return folder.error().text;
  auto fd = CreateCacheFile(path);
  if (!fd) return fd.error().text;
  auto jpeg = EncodeJPEG(*image, 100);
  if (!jpeg) {
    ::close(*fd);
    return jpeg.error().text;
  }
  if (auto written = WriteAndClose(*fd, path, *jpeg); !written) return written.error().text;
  return Address(cache, name);
}

std::string FetchImgToBase64Local(const ImageCache& cache, std::string_view address) {
  if (address.starts_with(cache.origin)) address.remove_prefix(cache.origin.size());
  if (!address.starts_with("/")) return {};
  std::string_view name = address.substr(1);
  // The address comes from the page: never let it leave the cache folder.
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos)
    return {};
  auto data = ReadWholeFile(cache.folder / std::string(name));
  if (!data) return {};
  return Base64Encode(*data);
}

}  // namespace Lib
