// Loading designs from the libraries.
#pragma once

#include "db/records.h"

struct FileStamp;

// Read modes.
enum {
  READ_SCHEMATIC = 0,      // one cell exactly as its file holds it
  READ_HIERARCHY = 1,      // a whole hierarchy with the wire-width calculus
  READ_POWER_TREE = 3,     // a power tree from PWRDIR
  READ_HIERARCHY_NO_CTN = 5,
  READ_SPECIFICATION = 7   // a specification from SPEZDIR
};

// Reads a design from the libraries; the root cell, which the caller frees
// with free_dag, or NULL after a message. With read_as, in READ_SCHEMATIC,
// the stamp of the bytes of the cell's file that were parsed (exists false
// when nothing was read).
Treenode *read_dag(const char *name, int mode, FileStamp *read_as = nullptr);
