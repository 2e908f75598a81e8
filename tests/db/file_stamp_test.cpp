// File stamps: a file is as stamped while it is the same file holding the
// same bytes, whatever its times say.
#include "db/file_stamp.h"

#include "tests/db/db_test_util.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The stamp of the file as it is now; exists false when it cannot be opened.
FileStamp stamp_of_path(const std::string &path) {
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return FileStamp{};
  FileStamp stamp = stamp_of_open_file(fd, false);
  close(fd);
  return stamp;
}

// A file of more than one read's worth of bytes, so that a change at its
// end is found only by reading on.
std::string long_text() {
  std::string text;
  for (int i = 0; text.size() < 200000; i++) text += std::to_string(i) + "\n";
  return text;
}

TEST(FileStamp, AFileIsAsStampedWhileItHoldsTheSameBytes) {
  struct Case {
    const char *what;
    void (*change)(const std::string &path, const std::string &text);
    bool as_stamped;
  };
  const Case cases[] = {
      {"left alone", [](const std::string &, const std::string &) {}, true},
      {"touched",
       [](const std::string &p, const std::string &) {
         struct timespec times[2] = {{0, UTIME_OMIT}, {12345, 678}};
         utimensat(AT_FDCWD, p.c_str(), times, 0);
       },
       true},
      {"the same bytes written again", [](const std::string &p, const std::string &t) { write_file(p, t); }, true},
      {"one byte changed, time put back",
       [](const std::string &p, const std::string &t) { rewrite_keeping_time(p, one_byte_changed(t)); }, false},
      {"first byte changed, time put back",
       [](const std::string &p, const std::string &t) { rewrite_keeping_time(p, "x" + t.substr(1)); }, false},
      {"size changed", [](const std::string &p, const std::string &t) { write_file(p, t + "\n"); }, false},
      {"replaced by another file, same bytes and time",
       [](const std::string &p, const std::string &t) {
         struct stat st;
         stat(p.c_str(), &st);
         write_file(p + ".new", t);
         struct timespec times[2] = {st.st_atim, st.st_mtim};
         utimensat(AT_FDCWD, (p + ".new").c_str(), times, 0);
         std::rename((p + ".new").c_str(), p.c_str());
       },
       false},
      {"removed", [](const std::string &p, const std::string &) { std::remove(p.c_str()); }, false},
      // The same file, but what stands at the path is a link now.
      {"moved away, a link to it put in its place",
       [](const std::string &p, const std::string &) {
         std::rename(p.c_str(), (p + ".moved").c_str());
         symlink((p + ".moved").c_str(), p.c_str());
       },
       false},
      {"a directory in its place",
       [](const std::string &p, const std::string &) {
         std::remove(p.c_str());
         mkdir(p.c_str(), 0700);
       },
       false},
      // Read, a pipe without a writer would hold the check.
      {"a pipe in its place",
       [](const std::string &p, const std::string &) {
         std::remove(p.c_str());
         mkfifo(p.c_str(), 0600);
       },
       false},
  };
  const std::string text = long_text();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string path = dir / "cell.dag";
    write_file(path, text);
    FileStamp known = stamp_of_path(path);
    ASSERT_TRUE(known.exists);
    c.change(path, text);
    EXPECT_EQ(file_is_as_stamped(path, known), c.as_stamped);
  }
}

// A stamp of no file: the check holds while nothing is there.
TEST(FileStamp, NoFileIsAsStampedWhileThereIsNone) {
  TempDir dir;
  const std::string path = dir / "cell.dag";
  EXPECT_TRUE(file_is_as_stamped(path, FileStamp{}));
  write_file(path, "");
  EXPECT_FALSE(file_is_as_stamped(path, FileStamp{}));
  EXPECT_FALSE(stamp_of_path(dir.path()).exists);  // no regular file
}

// The reader stamps the bytes of its one buffer, the check reads the file
// in pieces: both give one stamp of one file.
TEST(FileStamp, BytesReadAtOnceAndInPiecesStampAlike) {
  TempDir dir;
  const std::string path = dir / "cell.dag";
  const std::string text = long_text();
  write_file(path, text);
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  struct stat st;
  ASSERT_EQ(fstat(fd, &st), 0);
  FileStamp whole = stamp_of_bytes(fd, st, text.data(), text.size(), false);
  close(fd);
  EXPECT_TRUE(file_is_as_stamped(path, whole));
  FileStamp pieces = stamp_of_path(path);
  EXPECT_EQ(pieces.size, whole.size);
  EXPECT_EQ(pieces.digest, whole.digest);
}

}  // namespace
