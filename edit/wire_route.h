// Routes of a new wire and their building into a schematic: the choice
// between the straight routes and the two L routes with their bend rule,
// and the graph changes that enter a route between two picks (end nodes,
// the corner, the split of the wire, outline or frame edge that a pick hit,
// the new pin or connector, net classes). Works on the design alone and
// needs no display.
#pragma once

#include "edit/point_picks.h"

struct Treenode;

// Routes from the end point E = (x1, y1) to the start point S = (x2, y2).
enum WireRoute {
  ROUTE_BLOCKED,     // every route is blocked: nothing is entered, nothing redrawn
  ROUTE_NONE,        // no route for this bend preference: nothing is entered
  ROUTE_VERTICAL,    // E to S
  ROUTE_HORIZONTAL,  // E to S
  ROUTE_BEND_1,      // E to (x2, y1), horizontal; then to S, vertical
  ROUTE_BEND_2       // E to (x1, y2), vertical; then to S, horizontal
};

// Bend preferences: bend 1 leaves S vertically, bend 2 horizontally.
enum { BEND_1 = 1, BEND_2 = 2 };

// Whether every segment of the route is free (is_wire_segment_free).
bool wire_route_free(const Treenode *design, WireRoute route, double x1, double y1, double x2, double y2);

// A segment of a route, in world coordinates.
struct WorldSegment {
  double x1, y1, x2, y2;
};

// The segments that the preview between picks p (the end) and q (the
// start) shows: a free straight route when they are in line, else every
// free L route, bend 1 first (none, one or both). 0 when either is NULL.
int wire_preview_segments(const Treenode *design, const PickRecord *p, const PickRecord *q, WorldSegment out[4]);

// The route to enter: a free straight route when E and S are in line, else
// an L by the bend rule: a blocked bend 1 turns the preference to 2, a
// blocked bend 2 back to 1, and a blocked bend 1 then blocks everything.
// *bend_mode keeps the bend used; a preference other than 1 or 2 gives
// ROUTE_NONE.
WireRoute choose_wire_route(const Treenode *design, double x1, double y1, double x2, double y2,
                            int *bend_mode);

// Enters the route between the end pick E and the start pick S into the
// design's graph: the end nodes (a picked pin or wire end itself, else a new
// node at the pick, splitting the wire, outline or frame edge that was hit),
// for an L its corner, and the new wire edges running west to east or north
// to south; a frame end becomes a connector; the net class of the ends
// spreads over the new records. The new edges keep the width "0": the
// caller gives them their width. Stores the new edges in new_edges, the one
// at E first, and returns how many there are (1, or 2 for an L).
//
// Returns 0 and changes nothing for ROUTE_BLOCKED and ROUTE_NONE, for a pick
// that no longer holds in design (pick_still_valid), and when a wire node
// would get a fourth link: in a cell file every wire node with four links is
// a crossing of two wires that do not connect, so such a junction would come
// apart on the next load. That refusal is reported on standard output.
int build_wire_route(Treenode *design, const PickRecord *E, const PickRecord *S, WireRoute route,
                     int new_edges[2]);
