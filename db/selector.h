// Hierarchy path selector: a path down the design hierarchy written as the
// instance numbers met on the way, each after a ",": ",0" is the root cell,
// ",0,3" its instance numbered 3, ",0,3,1" the instance numbered 1 in that
// instance's cell, and so on.
#pragma once

struct Treenode;
struct Instance;

// A heap record, owned by whoever holds the pointer.
struct Selector {
  int capacity;  // characters the text may hold; its buffer has capacity + 4 bytes
  int length;    // length of the text
  char *text;    // NULL while empty
};

// The path of the cell the editor shows: ",0" after every load, one number
// longer for each level descended into.
extern Selector *hier_path;

// A new empty selector; NULL (and "selector_create failed\n" on standard
// output) when it cannot be allocated.
Selector *selector_create();
// Frees the text and the record; nothing for NULL.
void selector_free(Selector *s);
// Replaces the text of s by a copy of the source's; nothing for a NULL s.
Selector *selector_set(Selector *s, const Selector *source);
// Appends "," and the number; a new selector when s is NULL. The buffer
// grows as far as the text needs.
Selector *selector_add(Selector *s, int number);
// Removes the last level. A path of one level (",0") is left as it is:
// "warning: selector_cut failed\n" on standard output and NULL, so a caller
// keeps its pointer when the result is NULL.
Selector *selector_cut(Selector *s);
// 1 when the text is exactly ",0", else 0 (also for an empty selector).
int selector_is_root(const Selector *s);
// Copies the path into destination, or into a new selector when it is NULL.
Selector *selector_copy(const Selector *source, Selector *destination);
// Follows the path from cell: each number after the first names an instance
// by its number, and the walk goes on in that instance's cell. When cell has
// parents (it is not the root of its design) the first number is already an
// instance number in it. The instance found last, or NULL for a NULL cell, a
// root path, a number that names no instance or an instance without a cell
// on the way.
Instance *selector_get_instance(Treenode *cell, const Selector *path);
