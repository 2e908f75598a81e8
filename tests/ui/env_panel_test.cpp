// The environment panel: its labels in order with the variables set and
// unset, the font chosen for them, and the line of one variable.
// GoogleTest before the X headers, whose macros (None, Bool) clash with it.
#include <gtest/gtest.h>

#include "tests/ui/harness.h"
#include "ui/dialogs/env_panel.h"
#include "ui/draw/graphics.h"
#include "ui/program/program.h"

#include <Xm/Label.h>
#include <Xm/RowColumn.h>
#include <Xm/Separator.h>
#include <Xm/Xm.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The children of a row-column: their names, and the texts of the labels
// ("-" for a separator).
struct PanelLine {
  std::string name;
  std::string text;
  bool operator==(const PanelLine &o) const { return name == o.name && text == o.text; }
};
std::ostream &operator<<(std::ostream &os, const PanelLine &l) { return os << l.name << " \"" << l.text << "\""; }

std::string label_text(Widget label) {
  XmString xs = harness::resource<XmString>(label, XmNlabelString);
  char *text = nullptr;
  XmStringGetLtoR(xs, const_cast<char *>(XmFONTLIST_DEFAULT_TAG), &text);
  XmStringFree(xs);
  std::string out = text != nullptr ? text : "";
  XtFree(text);
  return out;
}

std::vector<Widget> children(Widget parent) {
  WidgetList kids = nullptr;
  Cardinal n = 0;
  XtVaGetValues(parent, XmNchildren, &kids, XmNnumChildren, &n, nullptr);
  return std::vector<Widget>(kids, kids + n);
}

// The labels among them.
std::vector<Widget> labels(Widget panel) {
  std::vector<Widget> out;
  for (Widget w : children(panel))
    if (!XtIsSubclass(w, xmSeparatorWidgetClass)) out.push_back(w);
  return out;
}

std::vector<PanelLine> panel_lines(Widget panel) {
  std::vector<PanelLine> lines;
  for (Widget w : children(panel)) {
    EXPECT_TRUE(XtIsManaged(w)) << XtName(w);
    if (XtIsSubclass(w, xmSeparatorWidgetClass))
      lines.push_back({XtName(w), "-"});
    else
      lines.push_back({XtName(w), label_text(w)});
  }
  return lines;
}

// The ladder rung of the font a label shows its text in.
int label_rung(Widget label) {
  XmFontList fonts = harness::resource<XmFontList>(label, XmNfontList);
  XmFontContext context;
  if (!XmFontListInitFontContext(&context, fonts)) return -1;
  XmStringCharSet charset = nullptr;
  XFontStruct *font = nullptr;
  XmFontListGetNextFont(context, &charset, &font);
  XtFree(charset);
  XmFontListFreeFontContext(context);
  for (int rung = 0; rung < FONT_LADDER_SIZE; ++rung)
    if (font != nullptr && font->fid == font_ladder[rung]->fid) return rung;
  return -1;
}

const char *const kVariables[] = {"USER", "DAGDIR", "CELLDIR", "TECHDIR", "SIMDIR", "PWRDIR", "SLICEDIR"};
const char *const kMeasuredPrefixes[] = {"USER:   ",   "DAGDIR:   ", "CELLDIR:  ", "TECHDIR:  ",
                                         "SIMDIR:  ",  "PWRDIR:  ",  "SLICEDIR:  "};

// A panel built by the editor's start-up and one built on a row-column of
// the width given.
class EnvPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("USER", "alice", 1);
    setenv("DAGDIR", "/projects/chip/library/schematics/v2/dags", 1);  // 42 characters
    setenv("CELLDIR", "/lib/cells", 1);
    unsetenv("TECHDIR");
    setenv("SIMDIR", "/sim", 1);
    setenv("PWRDIR", "/pwr", 1);
    setenv("SLICEDIR", "/slices", 1);
    harness::start_editor();
  }
  static Widget panel_of_width(int width) {
    Widget rc = XtVaCreateWidget("env_area", xmRowColumnWidgetClass, toplevel, XmNwidth,
                                 static_cast<Dimension>(width), nullptr);
    create_env_panel(rc);
    return rc;
  }
};

TEST_F(EnvPanel, ShowsEveryVariableUnderItsTitle) {
  Widget panel = harness::find_widgets("env_area")[0];
  std::vector<PanelLine> expected = {
      {"env_title", "Environment"},
      {"env_sep", "-"},
      {"env_label", "USER:    alice"},
      {"env_sep", "-"},
      {"env_label", "DAGDIR:    ...ematics/v2/dags"},
      {"env_label", "CELLDIR:    /lib/cells"},
      {"env_label", "TECHDIR:    ... undefined"},
      {"env_label", "SIMDIR:    /sim"},
      {"env_label", "PWRDIR:    /pwr"},
      {"env_label", "SLICEDIR:    /slices"},
  };
  EXPECT_EQ(panel_lines(panel), expected);
  // The lowest pane of the left column stays empty.
  EXPECT_TRUE(children(harness::find_widgets("env_area")[1]).empty());
}

// Every line fits the chosen font, measured with its measuring prefix, and
// one line did not fit the font one rung larger.
TEST_F(EnvPanel, UsesTheLargestFontInWhichEveryLineFits) {
  Widget panel = harness::find_widgets("env_area")[0];
  int rung = label_rung(children(panel)[0]);
  ASSERT_GE(rung, 0);
  for (Widget w : labels(panel)) EXPECT_EQ(label_rung(w), rung) << label_text(w);
  const int room = harness::width(panel) - 10;
  auto widest = [](int r) {
    std::string line;
    int most = 0;
    for (int i = 0; i < 7; ++i)
      most = std::max(most, format_env_line(line, kMeasuredPrefixes[i], std::getenv(kVariables[i]), 15, r));
    return most;
  };
  if (rung < FONT_LADDER_SIZE - 1) {
    EXPECT_LT(widest(rung), room);
  }
  if (rung > 0) {
    EXPECT_GE(widest(rung - 1), room);
  }
}

TEST_F(EnvPanel, ANarrowPanelUsesFixedAndAWideOneTheLargestFont) {
  struct Case {
    int width;
    int rung;
  } cases[] = {{60, FONT_LADDER_SIZE - 1}, {2000, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.width);
    // The title and the seven variables.
    std::vector<Widget> shown = labels(panel_of_width(c.width));
    ASSERT_EQ(shown.size(), 8u);
    for (Widget w : shown) EXPECT_EQ(label_rung(w), c.rung) << label_text(w);
  }
}

TEST_F(EnvPanel, FormatsOneLine) {
  struct Case {
    const char *value;
    const char *line;
  } cases[] = {
      {"/d", "DAGDIR:    /d"},
      {"123456789012345", "DAGDIR:    123456789012345"},     // 15 characters: whole
      {"X123456789012345", "DAGDIR:    ...123456789012345"},  // 16: its last 15
      {"", "DAGDIR:    "},
      {nullptr, "DAGDIR:    ... undefined"},
  };
  std::string line;
  for (const Case &c : cases) {
    for (int rung = 0; rung < FONT_LADDER_SIZE; ++rung) {
      int width = format_env_line(line, "DAGDIR:   ", c.value, 15, rung);
      EXPECT_EQ(line, c.line);
      EXPECT_EQ(width, XTextWidth(font_ladder[rung], c.line, static_cast<int>(line.size())));
    }
  }
}

TEST_F(EnvPanel, PrintsTheHintToChangeAVariable) {
  harness::Capture out;
  print_change_env_hint();
  EXPECT_EQ(out.text(), "\nChange Enviroment-Variable !");
}

}  // namespace
