// What the editing modes draw over the picture of the design for a while (a
// highlight, an XOR outline that follows the pointer, a band, the wire
// marker and preview) is their own to take away again, and an XOR drawing
// is taken away by drawing it once more: a mode keeps a record of what is
// on the canvas. Each kind of overlay makes its record known here through
// one CanvasOverlay. An exposure clears part of the canvas; the expose
// redraw paints the picture there again and then every overlay there again
// (draw_overlays), so that the canvas shows what it showed before and the
// modes' next erase finds what they drew. A full redraw draws the design
// over everything: it tells every overlay that it is gone
// (forget_overlays), and so does a change of the current design.
//
// The registry knows no mode: the modes register their overlays here, and
// drawing asks it without knowing which mode is installed.
#pragma once

struct Instance;

struct CanvasOverlay {
  // Draws again, on the canvas window, what of the overlay the canvas
  // shows now, as it was drawn; nothing when nothing is shown.
  void (*draw)() = nullptr;
  // The canvas was drawn anew: nothing of the overlay is on it now.
  void (*forget)() = nullptr;
  // Whether an instance of the current design is not yet part of the
  // picture: one the mode places or edits (a copy that follows the
  // pointer, a copy being resized). NULL: none is.
  bool (*left_out)(const Instance *inst) = nullptr;
};
// Registers an overlay (once, however often it is passed: by its draw).
void add_overlay(const CanvasOverlay &o);
// Draws every overlay again, in the order registered. The modes never show
// overlays of different kinds at once.
void draw_overlays();
// Every overlay forgets what it has drawn.
void forget_overlays();
// Whether an overlay leaves inst out of the picture.
bool left_out_of_picture(const Instance *inst);
