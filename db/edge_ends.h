// The ends of an edge: entering an edge in the slots of its end nodes,
// taking it out again, and the direction every edge runs in.
#pragma once

#include "db/records.h"

// Enters edge e in slot d (a direction) of node n and in its link mask.
void attach_ge(Graph *g, int n, int d, int e);

// Takes edge e out of the edge slots and link masks of both its ends.
void detach_ge(Graph *g, int e);

// Makes edge e run from node a to node b (west to east when horizontal, else
// north to south) and enters it in their slots and link masks.
void set_ge_ends(Graph *g, int e, int a, int b, bool horizontal);

// Makes every edge run west to east or north to south (coordinates closer
// than COORD_TOLERANCE count as equal).
void orient_ges(Treenode *tn);
