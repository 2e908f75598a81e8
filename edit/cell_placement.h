// The cell that Enter Cell places an instance of: read from its library or
// made new, and sized for the canvas the instance will be seen on.
#pragma once

#include <string>

struct Treenode;

// Kinds of cell to place: a basic cell of CELLDIR, a designer's cell of
// DAGDIR (a macro), a new parameterised cell.
enum { CELL_KIND_BASIC = 1, CELL_KIND_MACRO = 2, CELL_KIND_PARCELL = 3 };

// The canvas's size in pixels, on which a new cell's size is measured.
struct CanvasSize {
  unsigned width = 0, height = 0;
};

// The cell of that name and kind, read (a basic cell or a macro, with the
// names of its pins and connectors evaluated) or made (a new parameterised
// cell, name_pixels being the width of its name in the font its box shows
// it in), and sized for the canvas. Its width and height count as pixels
// at the present zoom: a basic cell gets its full size, any other half of
// it, as world lengths on the canvas (p pixels are p / width across and
// p / height down; 0 on a canvas of size 0). A new parameterised cell is
// 200 by 100 pixels before the halving, or twice as wide as its name when
// that is wider than 99 pixels. The cell's type becomes kind. NULL, after
// a line on standard output, when it cannot be had; NULL for any other kind.
Treenode *cell_to_place(int kind, const std::string &name, int name_pixels, CanvasSize canvas);
