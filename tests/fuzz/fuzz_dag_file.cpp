// The cell-file reader over arbitrary bytes: it must fail cleanly or give a
// cell with its graph, entered under its key, and leave nothing behind.
#include "db/dag_file.h"
#include "db/hierarchy.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  // The reader's messages would drown the fuzzer's own output.
  if (freopen("/dev/null", "w", stdout) == nullptr) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Treenode *tn = read_dag_buffer(reinterpret_cast<const char *>(data), size, "fuzz", "fuzz");
  if (tn != nullptr) {
    Treenode *again = nullptr;
    if (!find_treenode("fuzz", &again) || again != tn || tn->graph == nullptr) abort();
    free_treenode(tn);
  }
  clear_treenode_table();
  return 0;
}
