// The reader takes a cell file into one buffer of the file's size, not into
// one that grows as it reads. This test binary replaces the global operator
// new to see the sizes of the allocations a read makes.
#include "db/dag_file.h"

#include "tests/db/db_test_util.h"
#include "db/hierarchy.h"
#include "db/library.h"
#include "db/records.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace {

// The sizes asked of operator new while `counting`; kept in a fixed array,
// since recording them must not allocate.
bool counting = false;
size_t sizes[4096];
size_t n_sizes = 0;

}  // namespace

// Kept out of line: inlined, the compiler would take a delete that frees
// what this new allocated for a mismatched pair.
[[gnu::noinline]] void *operator new(std::size_t size) {
  if (counting && n_sizes < std::size(sizes)) sizes[n_sizes++] = size;
  for (;;) {
    if (void *p = std::malloc(size != 0 ? size : 1)) return p;
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}
[[gnu::noinline]] void operator delete(void *p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void *p, std::size_t) noexcept { std::free(p); }

namespace {

// A small cell followed by blank lines up to `size` bytes: a large file
// that reads as a small cell.
void write_padded_cell(const TempDir &dir, size_t size) {
  Treenode *tn = create_schematic("cell");
  ASSERT_EQ(write_dag(tn, WRITE_SCHEMATIC), 0);
  free_treenode(tn);
  std::string text = read_file(dir / "cell.dag");
  ASSERT_LT(text.size(), size);
  text.append(size - text.size() - 1, ' ');
  text += '\n';
  write_file(dir / "cell.dag", text);
}

// The buffer is one allocation of at least the file's size; a buffer grown
// while reading would make allocations of sizes between a page and the
// file's size on its way. Nothing else of a read is as large as a page.
TEST(DagFileBuffer, ReadingAFileMakesOneAllocationOfItsSize) {
  TempDir dir;
  EnvVar dagdir("DAGDIR", dir.path());
  const size_t file_size = 1000003;
  write_padded_cell(dir, file_size);
  clear_treenode_table();
  n_sizes = 0;
  counting = true;
  Treenode *tn = read_dag_file("cell", "cell", LIB_DAG);
  counting = false;
  ASSERT_NE(tn, nullptr);
  std::vector<size_t> large;
  for (size_t i = 0; i < n_sizes; i++)
    if (sizes[i] > 4096) large.push_back(sizes[i]);
  ASSERT_EQ(large.size(), 1u) << "the allocations over 4096 bytes: " << testing::PrintToString(large);
  EXPECT_GE(large[0], file_size);
  clear_treenode_table();
  free_treenode(tn);
  free_library_tables();
}

}  // namespace
