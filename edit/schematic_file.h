// The cell file that a schematic under edit belongs to. A schematic read
// from the designer's library is saved into the file it was read from, and
// a save never goes over another cell's file, or over a change that another
// program made to its own file since, without asking.
#pragma once

#include "db/file_stamp.h"
#include "db/records.h"

#include <string>

struct RootFile;

struct SchematicFile {
  // Its file in DAGDIR; "" when it has none yet (a new schematic).
  std::string path;
  // That file as the editor last read or wrote it.
  FileStamp stamp;
};

// The file in DAGDIR of the cell name; "" when DAGDIR is not set.
std::string schematic_file_path(const char *name);

// Reads the cell file `file` (base name) of DAGDIR as one schematic to edit
// and tells in *origin which file it belongs to; NULL after the reader's
// message. A file whose name line names another cell (a copy of a cell's
// file, made to start a variant) gives a schematic named after its file,
// after a line that says so, so that a save writes that file back. The
// stamp is of the bytes parsed: a change made while the file is read is a
// change since.
Treenode *read_schematic_to_edit(const char *file, SchematicFile *origin);

// What a save of the schematic under the name must ask before it writes.
enum SaveQuestion {
  SAVE_ASKS_NOTHING,         // no file there yet, or its own file as last read or written
  SAVE_REPLACES_CHANGED,     // its own file, changed on disk since
  SAVE_REPLACES_OTHER_CELL,  // the file of another cell
};
SaveQuestion save_question(const SchematicFile &origin, const char *name);

// Saves the schematic under its name into DAGDIR (store_dag) and, once its
// file is there, notes that file, as written, as its own, so that a change
// made after the write is another program's. Under the name it was read
// or last saved under, the file known there decides what becomes of a link
// at its path (open_replacement). 1 when saved, as store_dag; with where,
// where its file went (the copy made outside the library when it could not
// take the file, or that the file changed while it was written).
int save_schematic(Treenode *cell, SchematicFile *origin, RootFile *where = nullptr);
