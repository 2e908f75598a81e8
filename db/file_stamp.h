// What a file held when the program last read or wrote it: enough to tell,
// before a write goes over it, that another program changed or replaced it
// since. The bytes decide, not the file's times: a rewrite within one tick
// of a coarse clock, or by a writer that puts the time back, leaves the
// time as it was.
#pragma once

#include "db/file_access.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>

struct stat;

struct FileStamp {
  bool exists = false;  // false: no file was read or written
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  uint64_t digest = 0;  // content_digest of its bytes
  bool linked = false;  // reached through a symbolic link at its path
  FileAccess access;    // who may read and write it: its mode and ACL
  uid_t uid = static_cast<uid_t>(-1);  // its owner (-1: not known)
  gid_t gid = static_cast<gid_t>(-1);  // its group (-1: not known)
};

// The digest of bytes (64-bit FNV-1a). Given the digest of the bytes before
// them as so_far, the digest of them all, so that a file is digested as it
// is read.
constexpr uint64_t CONTENT_DIGEST_START = 14695981039346656037ull;
uint64_t content_digest(const void *data, size_t size, uint64_t so_far = CONTENT_DIGEST_START);

// The stamp of the file that st describes, open as fd, holding the size
// bytes at data (those read from it); linked: whether it was reached
// through a link at its path.
FileStamp stamp_of_bytes(int fd, const struct stat &st, const void *data, size_t size, bool linked);

// The stamp of the open file fd as it holds now, read from its start
// without moving its offset; exists is false when it is no regular file or
// cannot be read. linked: whether it is known through a link at its path.
FileStamp stamp_of_open_file(int fd, bool linked);

// Whether path is a symbolic link (which need not lead to anything).
bool is_link(const std::string &path);

// Whether the file at path (through a link) is the stamped one holding the
// bytes it held, or is missing as the stamp says. Device, inode and size
// decide a change alone; when they agree, the bytes are read and compared.
// A path that is no regular file is never as stamped, and is not read; nor
// is one that became a link, or stopped being one, since it was stamped.
bool file_is_as_stamped(const std::string &path, const FileStamp &known);
