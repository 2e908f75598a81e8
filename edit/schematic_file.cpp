// The cell file that a schematic under edit belongs to.
#include "edit/schematic_file.h"

#include "db/dag_file.h"
#include "db/library.h"
#include "db/loader.h"
#include "db/store_cell.h"
#include "lang/parse.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {

// Names the cell after its file, which the name line did not: a name with
// formal parameters makes a parameterised schematic, as for a cell saved
// under a new name. False when the file's name cannot be a cell's name.
bool name_after_file(Treenode *cell, const char *file) {
  if (std::strlen(file) >= NAME_LEN || !legal_cell_name(file)) return false;
  std::snprintf(cell->name, sizeof cell->name, "%s", file);
  if ((cell->type == TN_SCHEMATIC || cell->type == TN_PARAMETERISED) &&
      parse_string(file, PARSE_SCHEMATIC_NAME))
    cell->type = parse_nidents > 0 ? TN_PARAMETERISED : TN_SCHEMATIC;
  return true;
}

// After the schematic was saved under the name: that file is its own, as
// the writer stamped it.
void note_saved(SchematicFile *origin, const char *name, const FileStamp &written) {
  origin->path = schematic_file_path(name);
  origin->stamp = written;
}

}  // namespace

std::string schematic_file_path(const char *name) {
  const char *dir = library_dir(LIB_DAG);
  return dir != nullptr ? std::string(dir) + "/" + name + ".dag" : std::string();
}

Treenode *read_schematic_to_edit(const char *file, SchematicFile *origin) {
  origin->path = schematic_file_path(file);
  Treenode *cell = read_dag(file, READ_SCHEMATIC, &origin->stamp);
  if (cell == nullptr || std::strcmp(cell->name, file) == 0) return cell;
  std::string named = cell->name;
  if (name_after_file(cell, file))
    std::printf("Read Dag: Dag File %s names the Cell \"%s\": the Schematic is named %s after its File\n", file,
                named.c_str(), cell->name);
  else
    std::printf("Read Dag: Dag File %s names the Cell \"%s\", and its File Name cannot name a Cell\n", file,
                named.c_str());
  return cell;
}

SaveQuestion save_question(const SchematicFile &origin, const char *name) {
  std::string path = schematic_file_path(name);
  if (path.empty()) return SAVE_ASKS_NOTHING;  // the writer reports it
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return SAVE_ASKS_NOTHING;  // nothing there to lose
  if (path != origin.path) return SAVE_REPLACES_OTHER_CELL;
  return file_is_as_stamped(path, origin.stamp) ? SAVE_ASKS_NOTHING : SAVE_REPLACES_CHANGED;
}

int save_schematic(Treenode *cell, SchematicFile *origin, RootFile *where) {
  // Under another name the editor knows no file there.
  FileStamp none;
  const FileStamp &known = schematic_file_path(cell->name) == origin->path ? origin->stamp : none;
  FileStamp written;
  int saved = store_dag(cell, &written, &known, where);
  // A save whose file was put in place but whose directory could not be
  // synced failed, yet the file there is the one written.
  if (saved == 1 || written.exists) note_saved(origin, cell->name, written);
  return saved;
}
