// Replacing a library file so that a failed write leaves the old one as it
// was: the new contents go to a temporary file beside it, which is checked,
// synced and renamed over the old one.
#pragma once

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/types.h>
#include <ctime>

// The permissions a new file gets under the program's umask.
mode_t creation_mode();

// Opens a temporary file beside `path` for its new contents, with the old
// file's permissions (or those a new file gets). *target is the file to
// replace: path, or the file a link at path points to (the link is kept).
// NULL, with nothing made, when the old file is read-only (the designer's
// protection is not undone behind their back) or no file can be made there.
FILE *open_replacement(const std::string &path, std::string *target, std::string *temp);

// Flushes, syncs and closes out; false when any write, the sync or the close
// failed.
bool close_checked(FILE *out);

// Ends a replacement: close_checked, then temp renamed over target and the
// directory synced. false, with temp removed and target untouched, on any
// failure.
bool finish_replacement(FILE *out, const std::string &temp, const std::string &target);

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

// What a file was like when the program last read or wrote it: enough to
// tell that another program changed or replaced it since, before a write
// goes over it.
struct FileStamp {
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  timespec mtime{};
};

// The stamp of the file at path (through a link, as a replacement writes
// the file it points to); exists is false when there is none.
FileStamp file_stamp(const std::string &path);
// Whether the two stamps are of one file in one state.
bool same_file_stamp(const FileStamp &a, const FileStamp &b);
