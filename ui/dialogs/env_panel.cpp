// Environment panel.
#include "ui/dialogs/env_panel.h"

#include "ui/draw/draw_rules.h"
#include "ui/draw/graphics.h"

#include <Xm/Label.h>
#include <Xm/Separator.h>
#include <Xm/Xm.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The longest value shown whole; of a longer one its end.
const int ENV_VALUE_SHOWN = 15;

// The variables in panel order. A line is measured with one prefix and
// shown with another, one blank longer for most.
struct EnvVariable {
  const char *name;
  const char *measured_prefix;
  const char *shown_prefix;
};
const EnvVariable ENV_VARIABLES[] = {
    {"USER", "USER:   ", "USER:   "},
    {"DAGDIR", "DAGDIR:   ", "DAGDIR:   "},
    {"CELLDIR", "CELLDIR:  ", "CELLDIR:   "},
    {"TECHDIR", "TECHDIR:  ", "TECHDIR:   "},
    {"SIMDIR", "SIMDIR:  ", "SIMDIR:   "},
    {"PWRDIR", "PWRDIR:  ", "PWRDIR:   "},
    {"SLICEDIR", "SLICEDIR:  ", "SLICEDIR:   "},
};

void add_separator(Widget env_area) {
  XtVaCreateManagedWidget("env_sep", xmSeparatorWidgetClass, env_area, nullptr);
}

void add_label(Widget env_area, const char *name, const char *text, XmFontList fonts) {
  XmString label = XmStringCreateLocalized(const_cast<char *>(text));
  XtVaCreateManagedWidget(name, xmLabelWidgetClass, env_area, XmNlabelString, label, XmNfontList, fonts,
                          nullptr);
  XmStringFree(label);
}

}  // namespace

int format_env_line(std::string &line, const char *prefix, const char *value, int max_length,
                    int font_index) {
  line = prefix;
  if (value == nullptr) {
    line += " ... undefined";
  } else if (std::strlen(value) > static_cast<size_t>(max_length)) {
    line += " ...";
    line += value + std::strlen(value) - static_cast<size_t>(max_length);
  } else {
    line += " ";
    line += value;
  }
  return text_width(font_ladder[font_index], line);
}

void create_env_panel(Widget env_area) {
  Dimension width = 0;
  XtVaGetValues(env_area, XmNwidth, &width, nullptr);
  const int room = static_cast<int>(width) - 10;

  // The first rung, from the largest font, at which every line fits; the
  // last rung ("fixed") when one does not fit even in the one before it.
  std::string line;
  int rung = 0;
  for (const EnvVariable &v : ENV_VARIABLES)
    while (rung < FONT_LADDER_SIZE - 1 &&
           format_env_line(line, v.measured_prefix, std::getenv(v.name), ENV_VALUE_SHOWN, rung) >= room)
      ++rung;

  XmFontList fonts = XmFontListCreate(font_ladder[rung], const_cast<char *>(XmFONTLIST_DEFAULT_TAG));
  add_label(env_area, "env_title", "Environment", fonts);
  add_separator(env_area);
  for (const EnvVariable &v : ENV_VARIABLES) {
    format_env_line(line, v.shown_prefix, std::getenv(v.name), ENV_VALUE_SHOWN, rung);
    add_label(env_area, "env_label", line.c_str(), fonts);
    if (&v == &ENV_VARIABLES[0]) add_separator(env_area);
  }
  // The labels keep copies of the font list.
  XmFontListFree(fonts);
}

void print_change_env_hint() { std::fputs("\nChange Enviroment-Variable !", stdout); }
