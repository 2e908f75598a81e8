// Storing a cell: the steps that prepare a schematic for its file (clipping
// to the frame, bus names of its pins and connectors, its box size, split
// crossings) and the write into the designer's library.
#pragma once

#include "db/records.h"

struct FileStamp;
struct RootFile;

// Prepares tn and writes it alone into DAGDIR, then dissolves its crossings
// again so that editing goes on with unsplit wires. 1 when the file is in the
// library; 0 when nothing was written, or the cell went only to the "/tmp"
// fallback (the old library file stays as it was), after the writer's lines.
// The name enters the library's file-name table and name list only when the
// file is there (also when its directory could not be synced). With
// written, the stamp of the file as written (exists false when it is not in
// the library); with known, the file as the caller last read or wrote it
// (write_dag); with where, where its file went (the copy made outside the
// library, or that its file changed while it was written).
int store_dag(Treenode *tn, FileStamp *written = nullptr, const FileStamp *known = nullptr,
              RootFile *where = nullptr);
