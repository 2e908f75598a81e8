// What must always hold while the soak drives the editor (see README.md):
// the canvas's handlers, the mode state of every mode, the view, the
// hierarchy path and its panel, and what a change of the design must drop.
#pragma once

#include <string>

namespace soak {

// Checks everything after a step; a broken invariant fails the run.
void check_invariants();

// What the run got to in the modes (drags begun, cells placed, wire
// segments entered, zooms, descents), for its report.
std::string mode_progress();

}  // namespace soak
