// Simple menus built from rows.
#include "ui/xm/menu_building.h"

#include "ui/xm/menu_items.h"

#include <Xm/RowColumn.h>
#include <Xm/Xm.h>

#include <utility>

namespace {

// Every entry with a group, in the order built.
std::vector<std::pair<int, std::string>> group_entries;

// The children of a row column, in order.
std::vector<Widget> children_of(Widget w) {
  // Copies the child pointers out of the row column's own list. A count of 0 gives an empty
  // vector.
  WidgetList children = nullptr;
  Cardinal count = 0;
  XtVaGetValues(w, XmNchildren, &children, XmNnumChildren, &count, nullptr);
  return std::vector<Widget>(children, children + count);
}

}  // namespace

// For example, "Circuit" and "Save as" give "Circuit,Save as".
std::string menu_path(const char *title, const char *label) { return std::string(title) + "," + label; }

Widget create_simple_menu_bar(Widget parent, const char *name, const std::vector<MenuButton> &titles) {
  std::vector<XmString> labels;
  std::vector<KeySym> mnemonics;
  // The simple menu bar takes parallel arrays of labels, types and mnemonics, each indexed by
  // title. Every title becomes a cascade button.
  std::vector<XmButtonType> types(titles.size(), XmCASCADEBUTTON);
  for (const MenuButton &t : titles) {
    labels.push_back(XmStringCreateLocalized(const_cast<char *>(t.label)));
    mnemonics.push_back(static_cast<KeySym>(t.mnemonic));
  }
  Arg args[4];
  Cardinal n = 0;
  // XtSetArg is a macro, so the index is bumped after it through the comma operator rather than
  // inside its arguments.
  XtSetArg(args[n], XmNbuttonCount, static_cast<int>(titles.size())), n++;
  XtSetArg(args[n], XmNbuttons, labels.data()), n++;
  XtSetArg(args[n], XmNbuttonType, types.data()), n++;
  XtSetArg(args[n], XmNbuttonMnemonics, mnemonics.data()), n++;
  Widget bar = XmCreateSimpleMenuBar(parent, const_cast<char *>(name), args, n);
  for (XmString s : labels) XmStringFree(s);

  std::vector<Widget> children = children_of(bar);
  // Bounding i by both sizes keeps a mismatch between children and titles from indexing past
  // either. Each cascade button is registered under its bare label, for example "Circuit".
  for (size_t i = 0; i < children.size() && i < titles.size(); i++) add_menu_item(children[i], titles[i].label);
  return bar;
}

void create_simple_pulldown(Widget bar, const char *title, int cascade, XtCallbackProc callback,
                            const std::vector<MenuButton> &entries) {
  std::vector<XmString> labels;
  std::vector<XmButtonType> types;
  std::vector<KeySym> mnemonics;
  for (const MenuButton &e : entries) {
    // A NULL label makes a separator. Its slot in labels is NULL, so the three arrays stay aligned
    // with entries.
    labels.push_back(e.label != nullptr ? XmStringCreateLocalized(const_cast<char *>(e.label)) : nullptr);
    types.push_back(e.label != nullptr ? XmPUSHBUTTON : XmSEPARATOR);
    mnemonics.push_back(static_cast<KeySym>(e.mnemonic));
  }
  Arg args[6];
  Cardinal n = 0;
  // cascade is the position, in the bar, of the cascade button that posts this pulldown.
  XtSetArg(args[n], XmNpostFromButton, cascade), n++;
  XtSetArg(args[n], XmNsimpleCallback, callback), n++;
  XtSetArg(args[n], XmNbuttonCount, static_cast<int>(entries.size())), n++;
  XtSetArg(args[n], XmNbuttons, labels.data()), n++;
  XtSetArg(args[n], XmNbuttonType, types.data()), n++;
  XtSetArg(args[n], XmNbuttonMnemonics, mnemonics.data()), n++;
  Widget pulldown = XmCreateSimplePulldownMenu(bar, const_cast<char *>(title), args, n);
  // Only the strings made above are freed; the slots of separators are NULL.
  for (XmString s : labels) {
    if (s != nullptr) XmStringFree(s);
  }

  std::vector<Widget> children = children_of(pulldown);
  for (size_t i = 0; i < children.size() && i < entries.size(); i++) {
    // The separator suffix is the entry's index i. For example, entries "Open", NULL, "Save" under
    // "Circuit" give "Circuit,Open", "Circuit,sep_1" and "Circuit,Save".
    std::string path = entries[i].label != nullptr ? menu_path(title, entries[i].label)
                                                   : menu_path(title, ("sep_" + std::to_string(i)).c_str());
    add_menu_item(children[i], path.c_str());
    // Only labelled entries with a nonzero group are noted. group_entries keeps them in build
    // order across all pulldowns and is never cleared.
    if (entries[i].label != nullptr && entries[i].group != 0) group_entries.emplace_back(entries[i].group, path);
  }
  // The pulldown stays unmanaged: its cascade button manages it when it
  // posts it (managing it here only draws the toolkit's warning that it is
  // not attached, for the first pulldown of a simple menu bar).
}

void set_menu_group_sensitive(int group, Boolean sensitive) {
  for (const auto &[g, path] : group_entries) {
    // A path missing from the menu-item registry is only reported by set_menu_sensitive.
    if (g == group) set_menu_sensitive(path.c_str(), sensitive);
  }
}
