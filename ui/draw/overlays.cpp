// The registry of what the modes draw over the picture.
#include "ui/draw/overlays.h"

#include <vector>

namespace {

// The overlays registered (add_overlay).
std::vector<CanvasOverlay> overlays;

}  // namespace

void add_overlay(const CanvasOverlay &o) {
  for (const CanvasOverlay &known : overlays)
    if (known.draw == o.draw) return;
  overlays.push_back(o);
}

void draw_overlays() {
  for (const CanvasOverlay &o : overlays)
    if (o.draw != nullptr) o.draw();
}

void forget_overlays() {
  for (const CanvasOverlay &o : overlays)
    if (o.forget != nullptr) o.forget();
}

bool left_out_of_picture(const Instance *inst) {
  for (const CanvasOverlay &o : overlays)
    if (o.left_out != nullptr && o.left_out(inst)) return true;
  return false;
}
