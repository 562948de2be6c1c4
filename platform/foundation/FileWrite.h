// Saving a file of the app's data folder whole: the settings, the avatar picture. Both writers
// honour the environment's storage stand-in (Environment::setStorage), so a full or read-only
// folder can be had without a real one.
#pragma once

#include <filesystem>
#include <string_view>

namespace platform {

// Writes `bytes` to a new owner-only temporary file beside `file` ("<file>.XXXXXX"), flushes it
// to the disk and renames it over `file`: a reader sees the old content or the new, never part of
// one, and a failure leaves the old content and no temporary file. Makes the folder. Answers 0,
// or the errno that stopped it (ENOSPC on a full disk, EROFS or EACCES where nothing can change).
int replaceFileWhole(const std::filesystem::path& file, std::string_view bytes);

// For a full disk, where a copy has no room: overwrites the regular file `file` where it lies
// with `bytes` followed by `filler` up to the file's old length, flushes it, then cuts it to
// `bytes`. Writing over blocks the file already has needs no free space, so this works when
// `bytes` is no longer than the file; a longer text is refused with ENOSPC before anything is
// written. A save cut short by a crash leaves the new text with fillers after it (valid where the
// filler is white space in a text format), or, cut during the write itself, a mix of old and new.
// Answers 0 or the errno.
int overwriteFileInPlace(const std::filesystem::path& file, std::string_view bytes, char filler);

}  // namespace platform
