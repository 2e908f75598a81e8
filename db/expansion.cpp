// Parameterised expansion and cleaning.
#include "db/expansion.h"

#include "db/bus_naming.h"
#include "db/dag_stack.h"
#include "db/evaluation.h"
#include "db/hierarchy.h"
#include "db/instance_edits.h"
#include "db/library.h"
#include "db/navigation.h"
#include "db/wire_edits.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

bool is_wire(const Graph *g, int e) { return (g->edges[e].flags & GE_WIRE) != 0; }

// Removes an instance that has no pin left, with its warning; true when it did.
bool remove_if_pinless(Treenode *tn, Instance *inst) {
  if (get_first_pin(inst) >= 0) return false;
  printf("Warning: Instance %s with no Pins in %s removed\n", inst->name, tn->name);
  delete_instance(tn, inst);
  return true;
}

// Evaluates the equation node n; it goes, with a warning that names it as
// written, when a side cannot be evaluated, so that the calculus never reads
// such a side.
void expand_equation(Treenode *tn, int n) {
  std::string written = tn->graph->nodes[n].name != nullptr ? tn->graph->nodes[n].name : "";
  if (eval_equation(tn->graph, n) != EQUATION_UNEVALUABLE) return;
  printf("Warning: Equation %s removed in %s: a side cannot be evaluated\n",
         written.c_str(), tn->name);
  delete_gn(tn->graph, n);
}

}  // namespace

bool remove_wire_without_width(Treenode *tn, int e, WidthResult result, const char *written,
                               WidthStage stage) {
  Graph *g = tn->graph;
  if (result == WIDTH_UNEVALUABLE) {
    printf("Warning: Wire with Width %s removed in %s: it does not evaluate to a Width of at "
           "least 1\n",
           written, tn->name);
  } else if (g->edges[e].width != nullptr && strcmp(g->edges[e].width, "0") == 0) {
    printf(stage == STAGE_EXPANSION ? "Warning: Wire with Width 0 removed in %s\n"
                                    : "Warning: Wire of Width 0 removed in %s\n",
           tn->name);
  } else {
    return false;
  }
  delete_wire(tn, e);
  return true;
}

void expand_treenode(Treenode *tn) {
  if (tn == nullptr || tn->graph == nullptr) return;
  // The name first: every later step parses other texts, which replaces the
  // parameter list it reads.
  eval_treenode_name(tn);

  Graph *g = tn->graph;
  // Deleting a wire may free a later edge, which then fails the wire test.
  for (int e = 0; e < g->n_edges; e++) {
    if (!is_wire(g, e)) continue;
    set_ge_name(g, e, g->edges[e].width);
    WidthResult result = eval_wire_width(g, e);
    // The name holds the text as written, for the warning.
    remove_wire_without_width(tn, e, result, g->edges[e].name, STAGE_EXPANSION);
  }

  for (Instance *inst = tn->first_instance, *next; inst != nullptr; inst = next) {
    next = inst->next;
    eval_instance_name(inst);
    int type = get_instance_type(inst);
    if (type == LIB_DAG)
      for (int side = DIR_NORTH; side <= DIR_WEST; side++) name_side_pins(inst, side);
    push_dag(inst->name, type);
    remove_if_pinless(tn, inst);
  }

  // The pin names made above ('n[0,0+4-1]') become plain ranges here.
  for (int n = 0; n < g->n_nodes; n++) {
    uint32_t flags = g->nodes[n].flags;
    if (flags & (GN_PIN_KIND | GN_BORDER_KIND)) eval_gn_name(g, n);
    if (flags & GN_EQUATION) expand_equation(tn, n);
  }
}

int clean_treenode(Treenode *tn) {
  if (tn == nullptr || tn->graph == nullptr) return 0;
  Graph *g = tn->graph;
  for (int e = 0; e < g->n_edges; e++)
    if (is_wire(g, e)) remove_wire_without_width(tn, e, WIDTH_EVALUATED, nullptr, STAGE_SOLVED);
  for (Instance *inst = tn->first_instance, *next; inst != nullptr; inst = next) {
    next = inst->next;
    remove_if_pinless(tn, inst);
  }
  return 0;
}

void clean_dag(Treenode *root) { walk_dag(root, clean_treenode, nullptr, nullptr, nullptr, "T(R)"); }
