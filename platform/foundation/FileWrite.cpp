/*
 * Saves a file whole in one of two ways, answering 0 or an errno. One writes a temporary sibling
 * and renames it over the target; the other rewrites the existing file's bytes and then trims it.
 * Both ask the environment's storage setting first and share one write loop. Once a descriptor is
 * open, the first error skips the remaining writing steps but the descriptor is still closed.
 */
#include "platform/foundation/FileWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "platform/foundation/Environment.h"

namespace platform {
namespace {

// Writes all of `bytes` at `offset`; answers 0 or the errno.
int writeAll(int fd, std::string_view bytes, off_t offset) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    // pwrite may take fewer bytes than asked: if 4 of 10 go out, the next round writes 6 at offset
    // + 4.
    const ssize_t n = ::pwrite(fd, bytes.data() + written, bytes.size() - written,
                               offset + static_cast<off_t>(written));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    written += static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace

int replaceFileWhole(const std::filesystem::path& file, std::string_view bytes) {
  switch (environment().storage()) {
    case Environment::Storage::Full: return ENOSPC;
    case Environment::Storage::ReadOnly: return EROFS;
    case Environment::Storage::Normal: break;
  }
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  // mkostemp fills in the X's inside this string, so it then holds the real name for the rename
  // and the unlink.
  std::string temp = file.string() + ".XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  int error = ::fchmod(fd, S_IRUSR | S_IWUSR) != 0 ? errno : 0;
  if (!error) error = writeAll(fd, bytes, 0);
  // Flushed before the rename, so that the name does not move to content still waiting to be
  // written.
  if (!error && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && !error) error = errno;
  if (!error && ::rename(temp.c_str(), file.c_str()) != 0) error = errno;
  if (error) ::unlink(temp.c_str());
  return error;
}

int overwriteFileInPlace(const std::filesystem::path& file, std::string_view bytes, char filler) {
  if (environment().storage() == Environment::Storage::ReadOnly) return EROFS;
  int fd;
  do {
    fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
  struct stat st {};
  int error = ::fstat(fd, &st) != 0 ? errno : 0;
  if (!error && !S_ISREG(st.st_mode)) error = EINVAL;
  // Also keeps the subtraction below from wrapping. An old length of 10 and 7 new bytes give 3
  // fillers.
  if (!error && static_cast<std::uintmax_t>(st.st_size) < bytes.size()) error = ENOSPC;
  if (!error) {
    std::string padded(bytes);
    padded.append(static_cast<std::size_t>(st.st_size) - bytes.size(), filler);
    error = writeAll(fd, padded, 0);
  }
  if (!error && ::fsync(fd) != 0) error = errno;
  if (!error && ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) error = errno;
  if (!error && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && !error) error = errno;
  return error;
}

}  // namespace platform
