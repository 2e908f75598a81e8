// The standard modal dialogs, answered as a designer answers them: clicks on
// their buttons, typed text, the window manager's close.
// GoogleTest before the X headers, whose macros (None, Bool) clash with it.
#include <gtest/gtest.h>

#include "db/library.h"
#include "tests/ui/harness.h"
#include "ui/xm/dialogs.h"
#include "ui/program/program.h"
#include "ui/xm/x_helpers.h"

#include <Xm/MessageB.h>
#include <Xm/PushB.h>
#include <Xm/SelectioB.h>
#include <Xm/TextF.h>
#include <Xm/Xm.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class Dialogs : public ::testing::Test {
 protected:
  void SetUp() override { harness::ensure_editor(); }
};

TEST_F(Dialogs, ThePromptReturnsWhatWasTypedOrEmptyOnCancel) {
  struct Case {
    const char *typed;  // NULL: Cancel
    const char *expected;
  };
  for (const Case &c : std::vector<Case>{{"adder[8]", "adder[8]"}, {"", ""}, {nullptr, ""}, {"a b", "a b"}}) {
    if (c.typed != nullptr) {
      harness::when_shown("prompt_dialog", [&c](Widget dialog) {
        // A designer's keys, into the field that starts empty.
        Widget text = XmSelectionBoxGetChild(dialog, XmDIALOG_TEXT);
        char *before = XmTextFieldGetString(text);
        EXPECT_STREQ(before, "");
        XtFree(before);
        harness::focus(text);
        XmProcessTraversal(text, XmTRAVERSE_CURRENT);
        harness::type_text(c.typed);
        harness::click_button(dialog, "OK");
      });
    } else {
      harness::answer_dialog("prompt_dialog", "Cancel");
    }
    EXPECT_EQ(show_prompt_dialog(draw_area_w, "Enter Name"), c.expected) << (c.typed ? c.typed : "(Cancel)");
    harness::settle();
    EXPECT_FALSE(harness::is_shown(prompt_dialog_w));
  }
  // Each call shows its own label.
  std::string label = "(not shown)";
  harness::when_shown("prompt_dialog", [&label](Widget dialog) {
    label = harness::string_resource(dialog, XmNselectionLabelString);
    harness::click_button(dialog, "Cancel");
  });
  EXPECT_EQ(show_prompt_dialog(draw_area_w, "Second Label"), "");
  EXPECT_EQ(label, "Second Label");
}

TEST_F(Dialogs, TheQuestionAnswersByItsButtonsAndCancelIsTheDefault) {
  struct Case {
    const char *button;  // widget name; the labels are "Yes", "No", "Cancel"
    const char *label;
    int expected;
  };
  for (const Case &c : std::vector<Case>{{"OK", "Yes", ANSWER_YES},
                                         {"Cancel", "No", ANSWER_NO},
                                         {"Help", "Cancel", ANSWER_CANCEL}}) {
    harness::when_shown("yesno_dialog", [&c](Widget dialog) {
      Widget b = harness::find_widget_in(dialog, c.button);
      EXPECT_EQ(harness::string_resource(b, XmNlabelString), c.label);
      harness::click_button(dialog, c.button);
    });
    EXPECT_EQ(show_yesno_dialog(draw_area_w, "Save Changes ?"), c.expected) << c.label;
  }
  // Return with nothing else pressed takes the default, the button "Cancel".
  harness::when_shown("yesno_dialog", [](Widget dialog) {
    EXPECT_EQ(harness::string_resource(dialog, XmNmessageString), "Save Changes to top\n");
    Widget help = XmMessageBoxGetChild(dialog, XmDIALOG_HELP_BUTTON);
    harness::focus(help);
    XmProcessTraversal(help, XmTRAVERSE_CURRENT);
    harness::press_key(XK_Return);
  });
  EXPECT_EQ(show_yesno_dialog(draw_area_w, "Save Changes to top\n"), ANSWER_CANCEL);
  harness::settle();
  EXPECT_FALSE(harness::is_shown(yesno_dialog_w));
}

TEST_F(Dialogs, TheMessageShowsOnlyOkAndHelpAndHidesOnOk) {
  bool seen = false;
  harness::when_shown("msg_dialog", [&seen](Widget dialog) {
    seen = true;
    EXPECT_FALSE(XtIsManaged(XmMessageBoxGetChild(dialog, XmDIALOG_CANCEL_BUTTON)));
    EXPECT_TRUE(XtIsManaged(XmMessageBoxGetChild(dialog, XmDIALOG_HELP_BUTTON)));
    EXPECT_EQ(harness::string_resource(dialog, XmNmessageString), "New Name \"a[\" is syntactical incorrect\n");
    harness::click_button(dialog, "OK");
  });
  show_msg_dialog(draw_area_w, XmDIALOG_ERROR, "New Name \"a[\" is syntactical incorrect\n");
  EXPECT_TRUE(seen);
  harness::settle();
  EXPECT_FALSE(harness::is_shown(msg_dialog_w));
}

// What the designer must see of a dialog to answer it: the whole shell and
// each of its buttons on the screen. A dialog off the screen is closed as a
// window manager would, so that the test goes on.
bool answerable(Widget dialog, const std::vector<const char *> &buttons) {
  std::vector<Widget> parts{XtParent(dialog)};
  for (const char *name : buttons) parts.push_back(harness::find_widget_in(dialog, name));
  bool ok = true;
  for (Widget w : parts) {
    std::string where;
    if (!harness::on_screen(w, &where)) {
      ADD_FAILURE() << "off the screen: " << where;
      ok = false;
    }
  }
  if (!ok) harness::close_from_window_manager(XtParent(dialog));
  return ok;
}

// A text far wider than the screen is shown with its middle left out, line
// by line, so that each dialog lies on the screen and its buttons answer it.
TEST_F(Dialogs, LongTextsAreShortenedSoThatTheDialogsFitTheScreen) {
  const std::string head = "New Name \"xxxx", tail = "xxxx\" is too long (at most 79 Characters)\nshort\n";
  const std::string text = "New Name \"" + std::string(8000, 'x') + "\" is too long (at most 79 Characters)\nshort\n";
  auto shortened = [&](Widget dialog, const char *resource) {
    std::string shown = harness::string_resource(dialog, resource);
    EXPECT_EQ(shown.substr(0, head.size()), head);
    EXPECT_GE(shown.size(), tail.size());
    if (shown.size() >= tail.size()) {
      EXPECT_EQ(shown.substr(shown.size() - tail.size()), tail);
    }
    EXPECT_NE(shown.find("x...x"), std::string::npos) << shown.size();
    EXPECT_LT(shown.size(), 300u);
  };

  bool seen = false;
  harness::when_shown("msg_dialog", [&](Widget dialog) {
    seen = true;
    shortened(dialog, XmNmessageString);
    if (answerable(dialog, {"OK", "Help"})) harness::click_button(dialog, "OK");
  });
  show_msg_dialog(draw_area_w, XmDIALOG_ERROR, text.c_str());
  EXPECT_TRUE(seen);

  harness::when_shown("yesno_dialog", [&](Widget dialog) {
    shortened(dialog, XmNmessageString);
    if (answerable(dialog, {"OK", "Cancel", "Help"})) harness::click_button(dialog, "OK");
  });
  EXPECT_EQ(show_yesno_dialog(draw_area_w, text.c_str()), ANSWER_YES);

  harness::when_shown("prompt_dialog", [&](Widget dialog) {
    shortened(dialog, XmNselectionLabelString);
    if (answerable(dialog, {"OK", "Cancel"})) harness::answer_prompt("typed");
  });
  EXPECT_EQ(show_prompt_dialog(draw_area_w, text.c_str()), "typed");
}

// Closed through the window manager, each dialog answers as its Cancel,
// stays hidden and works on the next call.
TEST_F(Dialogs, ClosedByTheWindowManagerTheyAnswerCancelAndWorkAgain) {
  auto close_it = [](Widget dialog) { harness::close_from_window_manager(XtParent(dialog)); };
  harness::when_shown("prompt_dialog", close_it);
  EXPECT_EQ(show_prompt_dialog(draw_area_w, "Enter Name"), "");
  harness::when_shown("yesno_dialog", close_it);
  EXPECT_EQ(show_yesno_dialog(draw_area_w, "Save Changes ?"), ANSWER_CANCEL);
  harness::when_shown("msg_dialog", close_it);
  show_msg_dialog(draw_area_w, XmDIALOG_ERROR, "closed");
  harness::settle();
  for (Widget d : {prompt_dialog_w, yesno_dialog_w, msg_dialog_w}) {
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(harness::is_shown(d)) << XtName(d);
  }
  harness::answer_prompt("again");
  EXPECT_EQ(show_prompt_dialog(draw_area_w, "Enter Name"), "again");
  harness::answer_dialog("yesno_dialog", "OK");
  EXPECT_EQ(show_yesno_dialog(draw_area_w, "Save Changes ?"), ANSWER_YES);
}

// Escape, the key a designer backs off with, answers each dialog as its
// Cancel ("Cancel", not "No", in the question, so that no change is thrown
// away) and the message as read; no dialog goes away while its caller
// still waits for it.
TEST_F(Dialogs, EscapeAnswersAsCancelAndNeverLeavesAWaitBehind) {
  // `waiting` names the dialog whose call has not returned yet. One that
  // went away unanswered is answered through its callbacks after a while,
  // so that the test ends, and named in `rescued`.
  std::string waiting;
  std::vector<std::string> rescued;
  auto press_escape = [&waiting, &rescued](bool *seen) {
    return [seen, &waiting, &rescued](Widget dialog) {
      *seen = true;
      harness::focus(dialog);
      harness::press_key(XK_Escape);
      harness::after(500, [dialog, &waiting, &rescued] {
        if (waiting != XtName(dialog)) return;
        rescued.push_back(waiting);
        XmAnyCallbackStruct cbs{};
        cbs.reason = XmCR_OK;
        XtCallCallbacks(dialog, XmNokCallback, &cbs);
      });
    };
  };
  bool seen = false;
  harness::when_shown("yesno_dialog", press_escape(&seen));
  waiting = "yesno_dialog";
  EXPECT_EQ(show_yesno_dialog(draw_area_w, "Save Changes to top\n"), ANSWER_CANCEL);
  waiting.clear();
  EXPECT_TRUE(seen);

  seen = false;
  harness::when_shown("msg_dialog", press_escape(&seen));
  waiting = "msg_dialog";
  show_msg_dialog(draw_area_w, XmDIALOG_ERROR, "New Name \"a[\" is syntactical incorrect\n");
  waiting.clear();
  EXPECT_TRUE(seen);

  // The prompt answers Escape as Cancel: the empty text.
  seen = false;
  harness::when_shown("prompt_dialog", press_escape(&seen));
  EXPECT_EQ(show_prompt_dialog(draw_area_w, "Enter Name"), "");
  EXPECT_TRUE(seen);

  harness::run_for(600);  // the rescues have run
  EXPECT_TRUE(rescued.empty()) << "went away on Escape while its caller still waited: " << rescued.front();
  for (Widget d : {prompt_dialog_w, yesno_dialog_w, msg_dialog_w}) EXPECT_FALSE(harness::is_shown(d)) << XtName(d);
  // Each works again.
  harness::answer_dialog("yesno_dialog", "OK");
  EXPECT_EQ(show_yesno_dialog(draw_area_w, "Save Changes ?"), ANSWER_YES);
}

// A dialog that a nested loop asks for again while it waits answers the
// second caller with Cancel at once instead of sharing the first's answer.
TEST_F(Dialogs, ASecondCallWhileOneWaitsIsAnsweredCancel) {
  std::string inner = "unset";
  harness::when_shown("prompt_dialog", [&inner](Widget dialog) {
    inner = show_prompt_dialog(draw_area_w, "Inner");
    harness::click_button(dialog, "Cancel");
  });
  EXPECT_EQ(show_prompt_dialog(draw_area_w, "Outer"), "");
  EXPECT_EQ(inner, "");
}

// Shows a message and answers it with OK; returns the message it showed.
std::string message_shown(Widget parent, const char *message) {
  std::string shown = "(not shown)";
  harness::when_shown("msg_dialog", [&shown](Widget dialog) {
    shown = harness::string_resource(dialog, XmNmessageString);
    harness::click_button(dialog, "OK");
  });
  show_msg_dialog(parent, XmDIALOG_ERROR, message);
  harness::settle();
  EXPECT_FALSE(harness::is_shown(msg_dialog_w));
  return shown;
}

// Modal dialogs hang on the application shell, whoever asks first.
TEST_F(Dialogs, TheyHangOnTheApplicationShell) {
  Widget shell = XtVaCreatePopupShell("probe_shell", transientShellWidgetClass, toplevel, nullptr);
  Widget button = XtVaCreateManagedWidget("probe_button", xmPushButtonWidgetClass, shell, nullptr);
  EXPECT_EQ(message_shown(button, "parent"), "parent");
  ASSERT_NE(msg_dialog_w, nullptr);
  EXPECT_EQ(XtParent(XtParent(msg_dialog_w)), toplevel);
  // The shell of the first caller gone, the dialog still comes.
  XtDestroyWidget(shell);
  harness::settle();
  EXPECT_EQ(message_shown(draw_area_w, "still there"), "still there");
  EXPECT_EQ(XtParent(XtParent(msg_dialog_w)), toplevel);
}

TEST_F(Dialogs, ShellParentIsTheNearestWindowManagerShell) {
  Widget dialog_shell = XtVaCreatePopupShell("probe_dialog", transientShellWidgetClass, toplevel, nullptr);
  Widget inside = XtVaCreateWidget("probe_inside", xmPushButtonWidgetClass, dialog_shell, nullptr);
  EXPECT_EQ(get_shell_parent(toplevel), toplevel);
  EXPECT_EQ(get_shell_parent(draw_area_w), toplevel);
  EXPECT_EQ(get_shell_parent(inside), dialog_shell);
  EXPECT_EQ(get_shell_parent(nullptr), nullptr);
  XtDestroyWidget(dialog_shell);
}

TEST_F(Dialogs, NameListBecomesAStringTableInListOrder) {
  NameEntry c{"reg[n]", nullptr}, b{"and2", &c}, a{"demo_top", &b};
  int count = -1;
  XmString *table = make_xmstring_table(&a, &count);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(xmstring_text(table[0]), "demo_top");
  EXPECT_EQ(xmstring_text(table[1]), "and2");
  EXPECT_EQ(xmstring_text(table[2]), "reg[n]");
  free_xmstring_table(table, count);
  EXPECT_EQ(make_xmstring_table(nullptr, &count), nullptr);
  EXPECT_EQ(count, 0);
}

}  // namespace
