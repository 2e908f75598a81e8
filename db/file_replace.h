// Replacing a library file so that a failed write leaves the old one as it
// was: the new contents go to a temporary file beside it, which is checked,
// synced and renamed over the old one.
#pragma once

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/types.h>

struct FileStamp;

// The permissions a new file gets under the program's umask.
mode_t creation_mode();

// Opens a temporary file beside `path` for its new contents, with the old
// file's permissions (or those a new file gets). *target is the file to
// replace: path, or the file a link at path points to (the link is kept).
// With known, the file the caller last read or wrote at path: a link there
// is written through only when that file was reached through a link too and
// the link leads to it still. Any other link is itself replaced by the new
// file, which gets the permissions a new file gets, so that a link another
// program put there never leads the write into a file the caller never
// named (another cell's). NULL, with nothing made, when the file to replace
// is read-only (the designer's protection is not undone behind their back)
// or no file can be made there. The file is open for reading too, so that
// its stamp can be taken.
FILE *open_replacement(const std::string &path, std::string *target, std::string *temp,
                       const FileStamp *known = nullptr);

// Flushes, syncs and closes out; false when any write, the sync or the close
// failed. With written, the stamp of what the file holds once synced.
bool close_checked(FILE *out, FileStamp *written = nullptr);

// Ends a replacement: close_checked, then temp renamed over target and the
// directory synced. false, with temp removed and target untouched, on any
// failure. With written, the stamp of the new contents of target, taken
// before the rename (which keeps the file): a change after it is another
// program's.
bool finish_replacement(FILE *out, const std::string &temp, const std::string &target,
                        FileStamp *written = nullptr);

// Under a file-size limit ("ulimit -f") the first write past it raises
// SIGXFSZ, which would end the program with the design unsaved and the
// temporary file left behind. While one of these lives the signal is
// ignored, so that such a write fails with EFBIG like one on a full disk;
// the disposition the program had is restored after.
class FileSizeSignalIgnored {
 public:
  FileSizeSignalIgnored();
  ~FileSizeSignalIgnored();
  FileSizeSignalIgnored(const FileSizeSignalIgnored &) = delete;
  FileSizeSignalIgnored &operator=(const FileSizeSignalIgnored &) = delete;

 private:
  struct sigaction saved_ {};
};
