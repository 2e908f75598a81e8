// The sample library copied for a test process: "dags" and "cells" in a
// directory of its own, so that saves never touch the sample library, with
// the files a test adds. Removed when the process ends.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/db/db_test_util.h"

// The copy, made on the first call with the extra files given then
// (paths relative to the copy, and their contents).
inline const TempDir &sample_library_copy(const std::vector<std::pair<std::string, std::string>> &extra = {}) {
  static TempDir dir;
  static const bool filled = [&] {
    std::filesystem::copy(VORNA_EXAMPLES_DIR "/dags", dir / "dags");
    std::filesystem::copy(VORNA_EXAMPLES_DIR "/cells", dir / "cells");
    for (const auto &[path, text] : extra) write_file(dir / path, text);
    return true;
  }();
  (void)filled;
  return dir;
}
