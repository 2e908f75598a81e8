// Environment panel: the values of the environment variables that name the
// editor's directories, shown at the top of the left column in the largest
// font of the font ladder in which every line fits. Built once at start-up;
// later changes of the environment are not shown.
#pragma once

#include <X11/Intrinsic.h>

#include <string>

// Fills the row-column env_area: a title "env_title", a separator
// "env_sep", the USER line, another "env_sep", then one line each for
// DAGDIR, CELLDIR, TECHDIR, SIMDIR, PWRDIR and SLICEDIR (labels
// "env_label").
void create_env_panel(Widget env_area);

// Writes the line of one variable into line: "<prefix> <value>", with only
// " ..." and the last max_length characters of a longer value, or
// "<prefix> ... undefined" for an unset one (value NULL). Returns the
// line's width in pixels in the ladder font of that index.
int format_env_line(std::string &line, const char *prefix, const char *value, int max_length,
                    int font_index);

// Prints "\nChange Enviroment-Variable !" on standard output.
void print_change_env_hint();
