// The cell that Enter Cell places an instance of.
#include "edit/cell_placement.h"

#include <cmath>
#include <cstdio>

#include "db/dag_file.h"
#include "db/evaluation.h"
#include "db/hierarchy.h"
#include "db/library.h"
#include "db/records.h"

namespace {

// A pixel length as a world length on a canvas of that many pixels: no
// margin, since it is a length and never a position. The length counts
// whole pixels; whatever size a file gives it, it is never made an int.
double pixel_fraction(double p, unsigned size) {
  if (size == 0) return 0.0;
  return std::trunc(p) / static_cast<double>(size);
}

}  // namespace

Treenode *cell_to_place(int kind, const std::string &name, int name_pixels, CanvasSize canvas) {
  Treenode *cell = nullptr;
  if (kind == CELL_KIND_BASIC || kind == CELL_KIND_MACRO) {
    cell = read_dag_file(name.c_str(), name.c_str(), kind == CELL_KIND_BASIC ? LIB_CELL : LIB_DAG);
    if (cell == nullptr || cell->graph == nullptr) {
      std::printf("Enter Cell: Cell \"%s\" cannot be read; nothing is placed\n", name.c_str());
      if (cell != nullptr) free_treenode(cell);
      clear_treenode_table();
      return nullptr;
    }
    Graph *g = cell->graph;
    for (int n = 0; n < g->n_nodes; n++) {
      if (g->nodes[n].flags != GN_FREE && (g->nodes[n].flags & (GN_PIN_KIND | GN_BORDER_KIND)))
        eval_gn_name(g, n);
    }
  } else if (kind == CELL_KIND_PARCELL) {
    cell = create_schematic(name.c_str());
    if (cell == nullptr) {
      std::printf("Enter Cell: no Cell \"%s\" can be made; nothing is placed\n", name.c_str());
      return nullptr;
    }
    // Room for the name, which the box shows.
    cell->width = name_pixels <= 99 ? 200.0 : 2.0 * name_pixels;
    cell->height = 100.0;
  } else {
    return nullptr;
  }
  // A basic cell at its full size, any other at half of it.
  double scale = cell->type == TN_BASIC ? 1.0 : 0.5;
  cell->width = pixel_fraction(cell->width, canvas.width) * scale;
  cell->height = pixel_fraction(cell->height, canvas.height) * scale;
  cell->type = kind;
  return cell;
}
