// Runs of the real binary: the command line, its exit statuses, and the main
// window as the X server shows it.
// GoogleTest before the X headers, whose macros (None, Bool) clash with it.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "tests/ui/harness.h"
#include "tests/ui/outside.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace outside = harness::outside;

const std::string usage =
    "\nusage : vorna [-hry_load <dag_file>]"
    "\n              [-scem_load <dag_file>]"
    "\n              [--help]"
    "\n";

TEST(Blackbox, HelpPrintsTheUsageWithoutADisplay) {
  harness::Run run = harness::run_vorna({"--help"}, {"DISPLAY"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, usage);
  EXPECT_EQ(run.err, "");
}

TEST(Blackbox, HelpOpensNoConnection) {
  // A display server that only listens: Xlib on Linux tries the abstract
  // socket of the display number first.
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
  ASSERT_GE(fd, 0);
  int number = 700 + getpid() % 200;
  std::string name = "/tmp/.X11-unix/X" + std::to_string(number);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path + 1, name.data(), name.size());
  auto len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&addr), len), 0) << std::strerror(errno);
  ASSERT_EQ(listen(fd, 4), 0);

  harness::Run run = harness::run_vorna({"--help"}, {"DISPLAY=:" + std::to_string(number)});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, usage);
  EXPECT_LT(accept(fd, nullptr, nullptr), 0) << "vorna connected to the display";
  EXPECT_EQ(errno, EAGAIN);
  close(fd);

  // The same server makes any start that needs the display fail.
  harness::Run bad = harness::run_vorna({}, {"DISPLAY=:" + std::to_string(number + 1000)});
  EXPECT_NE(bad.status, 0);
}

TEST(Blackbox, AWrongCommandLineEndsWithTheUsageAndStatus1) {
  const std::vector<std::vector<std::string>> cases = {
      {"bogus"},
      {"-hry_load"},
      {"-scem_load"},
      {"--help", "--help"},
      {"--help", "-hry_load", "x"},
      {"-scem_load", "missing", "stray"},
      {"-hry_load", "missing", "-scem_load"},
  };
  for (const auto &words : cases) {
    std::string shown;
    for (const auto &w : words) shown += " " + w;
    SCOPED_TRACE(shown);
    harness::Run run = harness::run_vorna(words);
    EXPECT_EQ(run.status, 1);
    ASSERT_GE(run.out.size(), usage.size()) << "standard error: " << run.err;
    EXPECT_EQ(run.out.substr(run.out.size() - usage.size()), usage);
    if (words.size() == 1 || words[0] == "--help") {
      EXPECT_EQ(run.out, usage);
    }
  }
}

TEST(Blackbox, MainWindowIsNineTenthsOfTheScreenWithABlackCanvas) {
  Display *dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  const int screen_width = DisplayWidth(dpy, DefaultScreen(dpy));
  const int screen_height = DisplayHeight(dpy, DefaultScreen(dpy));

  harness::Process editor({});
  Window win = editor.wait_for_window();
  ASSERT_NE(win, 0u) << "no main window";
  XWindowAttributes attr;
  ASSERT_NE(XGetWindowAttributes(dpy, win, &attr), 0);
  EXPECT_EQ(attr.width, 9 * screen_width / 10);
  EXPECT_EQ(attr.height, 9 * screen_height / 10);

  // The canvas takes the right column below the menu bar; its inside is black
  // once the window has been drawn. The points lie inside it at the same
  // parts of the window whatever the screen's size, right of the left
  // column also on a small screen, where that column keeps the width of the
  // environment panel.
  const harness::Rgb black{0, 0, 0};
  const int w = attr.width, h = attr.height;
  auto canvas_black = [win, black, w, h] {
    for (int i = 0; i < 5; i++) {
      for (int j = 0; j < 5; j++) {
        if (!(harness::pixel_rgb(win, w * (40 + 10 * i) / 100, h * (16 + 11 * j) / 100) == black)) return false;
      }
    }
    return true;
  };
  EXPECT_TRUE(outside::await("the canvas drawn black", canvas_black));
  // The left column is grey.
  EXPECT_EQ(harness::pixel_rgb(win, w * 7 / 100, h * 76 / 100), harness::named_rgb("grey"));
  XCloseDisplay(dpy);
}

// Answers the editor's prompt ("prompt_dialog_popup") as the designer
// does: gives it the keyboard focus, types the text and presses Return.
// False (the test failed) when the prompt does not come or does not go.
bool answer_prompt(const std::string &text) {
  Window prompt = outside::await_window("prompt_dialog_popup");
  if (prompt == 0 || !outside::focus(prompt)) return false;
  outside::type(text);
  outside::keys({"Return"});
  return outside::await_gone(prompt, "the prompt");
}

// What a window manager sends when the designer closes the window.
void close_window(Window win) {
  Display *dpy = outside::display();
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = win;
  e.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(dpy, win, False, NoEventMask, &e);
  XSync(dpy, False);
}

TEST(Blackbox, ClosingFromTheWindowManagerEndsWithStatus0) {
  harness::Process editor({});
  Window win = editor.wait_for_window();
  ASSERT_NE(win, 0u) << "no main window";
  close_window(win);
  harness::Run run = editor.finish();
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
}

// How a round ends the running editor, and what its end then shows.
struct Ending {
  const char *name;
  void (*end)(harness::Process &editor, Window win);
  int status;  // as harness::Run has them
  int signal;
};
void PrintTo(const Ending &ending, std::ostream *out) { *out << ending.name; }

const Ending endings[] = {
    {"ClosedByTheWindowManager", [](harness::Process &, Window win) { close_window(win); }, 0, 0},
    {"Killed", [](harness::Process &editor, Window) { kill(editor.pid(), SIGKILL); }, -1, SIGKILL},
};

// Whether w answers its editor's keys: Alt+C posts the "Circuit" menu and
// Escape takes it down. A window whose editor has ended posts no menu.
bool answers_keys(Window w) {
  if (!outside::focus(w)) return false;
  outside::keys({"alt+c"});
  if (!outside::await("the menu of Alt+C posted", [] {
        std::vector<Window> menus = outside::posted_menus();
        return menus.size() == 1 && outside::focus_window() == menus[0];
      })) {
    return false;
  }
  outside::keys({"Escape"});
  return outside::await("the menu of Alt+C gone", [] { return outside::posted_menus().empty(); });
}

bool has_editor_window(Window w) {
  std::vector<Window> windows = outside::windows_of_class("Vorna");
  return std::find(windows.begin(), windows.end(), w) != windows.end();
}

class EditorAfterEditor : public ::testing::TestWithParam<Ending> {};

// An editor ended and the next one started at once, round after round. The
// next one is made while the first still runs and held before it starts the
// editor; it goes on once the server has taken the first down. The server
// gives it the lowest free client slot, the ended editor's, and with it the
// same resource ids: its main window has the id that the ended one's had
// when the next one was made. Every round finds the new editor's own
// window, one that answers that editor's keys.
TEST_P(EditorAfterEditor, EachFindsItsOwnWindow) {
  const Ending &ending = GetParam();
  const int rounds = 10;
  auto editor = std::make_unique<harness::Process>(std::vector<std::string>{});
  Window win = editor->wait_for_window();
  ASSERT_NE(win, 0u);
  int found = 0, same_id = 0;
  for (int round = 1; round <= rounds; round++) {
    SCOPED_TRACE(std::string(ending.name) + ", round " + std::to_string(round));
    auto next = std::make_unique<harness::Process>(std::vector<std::string>{}, std::vector<std::string>{},
                                                   harness::Process::Start::held);
    ending.end(*editor, win);
    harness::Run run = editor->finish();
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.status, ending.status);
    EXPECT_EQ(run.signal, ending.signal);
    const Window ended = win;
    ASSERT_TRUE(outside::await("the ended editor's window taken down", [ended] { return !has_editor_window(ended); }));
    next->resume();
    editor = std::move(next);

    win = editor->wait_for_window();
    if (win != 0) {
      found++;
      if (win == ended) same_id++;
      EXPECT_TRUE(answers_keys(win));
      continue;
    }
    // The next round starts as the first did, from a screen without
    // editors, so that each round counts on its own.
    editor.reset();
    ASSERT_TRUE(outside::await("no editor's window left", [] { return outside::windows_of_class("Vorna").empty(); }));
    editor = std::make_unique<harness::Process>(std::vector<std::string>{});
    win = editor->wait_for_window();
    ASSERT_NE(win, 0u);
  }
  EXPECT_EQ(found, rounds);
  // Unless other clients came or went meanwhile, every round reused the ids:
  // without any, the test would not show what it is for.
  EXPECT_GT(same_id, 0) << "no new editor had the ended one's window id";
}

INSTANTIATE_TEST_SUITE_P(Blackbox, EditorAfterEditor, ::testing::ValuesIn(endings),
                         [](const ::testing::TestParamInfo<Ending> &p) { return std::string(p.param.name); });

std::string file_text(const std::string &path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A copy of the sample library in a fresh directory, removed with it.
struct SampleLibrary {
  std::string dir;
  SampleLibrary() {
    char tmpl[] = "/tmp/vorna_blackbox.XXXXXX";
    if (mkdtemp(tmpl) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir = tmpl;
    std::filesystem::copy(VORNA_EXAMPLES_DIR "/dags", dir + "/dags");
    std::filesystem::copy(VORNA_EXAMPLES_DIR "/cells", dir + "/cells");
  }
  ~SampleLibrary() { std::filesystem::remove_all(dir); }
  SampleLibrary(const SampleLibrary &) = delete;
  SampleLibrary &operator=(const SampleLibrary &) = delete;
  std::string dags() const { return dir + "/dags"; }
  std::string cells() const { return dir + "/cells"; }
  std::vector<std::string> env() const { return {"DAGDIR=" + dags(), "CELLDIR=" + cells()}; }
};

// The designer's day through the keyboard: read the sample's top cell as a
// hierarchy, read a schematic, save it under a new name, exit.
TEST(Blackbox, ReadSaveUnderANewNameAndExitThroughTheMenus) {
  SampleLibrary library;  // goes with the test, however it ends
  const std::string &lib = library.dir;

  harness::Process editor({}, library.env());
  Window win = editor.wait_for_window();
  ASSERT_NE(win, 0u);

  // "Circuit" > "Read": the dialog's list has the keys; demo_top is the
  // third cell; three tabs reach the buttons, "Hierarchy" is the second.
  ASSERT_TRUE(outside::choose(win, 'c', 'r').made);
  Window dialog = outside::await_window("dag_dialog");
  ASSERT_NE(dialog, 0u);
  ASSERT_TRUE(outside::focus(dialog));
  outside::keys({"ctrl+Home", "Down", "Down", "Tab", "Tab", "Tab", "Right", "space"});
  ASSERT_TRUE(editor.wait_for_output("Circuit \"demo_top\" loaded,"));
  ASSERT_TRUE(outside::await_gone(dialog, "the dag dialog"));

  // buf, read as a schematic with "Schematic", the first button.
  ASSERT_TRUE(outside::choose(win, 'c', 'r').made);
  dialog = outside::await_window("dag_dialog");
  ASSERT_NE(dialog, 0u);
  ASSERT_TRUE(outside::focus(dialog));
  outside::keys({"ctrl+Home", "Down", "Tab", "Tab", "Tab", "space"});
  ASSERT_TRUE(editor.wait_for_output("Reading Schematic \"buf\"\n"));
  ASSERT_TRUE(outside::await_gone(dialog, "the dag dialog"));

  // "Save as" under a new name.
  ASSERT_TRUE(outside::choose(win, 'c', 'a').made);
  ASSERT_TRUE(answer_prompt("buf_copy"));
  std::string saved = lib + "/dags/buf_copy.dag";
  ASSERT_TRUE(outside::await("the file " + saved, [&saved] { return std::filesystem::exists(saved); }));

  ASSERT_TRUE(outside::choose(win, 'c', 'e').made);
  harness::Run run = editor.finish();
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.status, 0);
  // The hierarchy's files, as the loader reads them.
  std::string files;
  for (size_t at = run.out.find("Reading Dag-File: "); at != std::string::npos;
       at = run.out.find("Reading Dag-File: ", at + 1)) {
    files += run.out.substr(at, run.out.find('\n', at) + 1 - at);
  }
  EXPECT_EQ(files.rfind("Reading Dag-File: demo_top\n", 0), 0u) << run.out;
  std::string lib_id = file_text(lib + "/cells/LIB_ID");
  EXPECT_EQ(harness::masked_load_report(run.out),
            "Reading Circuit Description of \"demo_top\"\n" + files +
                "Total Number of Dag-Files: <n>\nLast Modification Date:  <date>\nCtnTypes: <matrix>\n"
                "Circuit \"demo_top\" loaded,     Total Data Size: <n> Bytes\n"
                "Reading Schematic \"buf\"\n"
                "Reading Basic-Lib: " + lib_id.substr(0, lib_id.find('\n')) + "\n");

  // The cell under its new name, otherwise as it was read: its first three
  // lines are the version, the cell record's "t" and the name.
  std::string original = file_text(lib + "/dags/buf.dag"), copy = file_text(saved);
  auto after_name = [](const std::string &text) {
    size_t pos = 0;
    for (int line = 0; line < 3 && pos != std::string::npos; line++) pos = text.find('\n', pos) + 1;
    return text.substr(pos);
  };
  EXPECT_EQ(copy.rfind("Version_1.20\nt\nbuf_copy\n", 0), 0u);
  EXPECT_EQ(original.rfind("Version_1.20\nt\nbuf\n", 0), 0u);
  EXPECT_EQ(after_name(copy), after_name(original));
}

// An unsaved edit is not lost to the window manager's close: the question
// comes, "Cancel" (or Escape) keeps the editor running, "No" ends it with
// status 0.
TEST(Blackbox, ClosingFromTheWindowManagerAsksAboutAnUnsavedEdit) {
  SampleLibrary library;
  const std::string &lib = library.dir;
  std::string demo_top = file_text(lib + "/dags/demo_top.dag");

  harness::Process editor({"-scem_load", "demo_top"}, library.env());
  Window win = editor.wait_for_window();
  ASSERT_NE(win, 0u);

  // "Schematic Editor" > "Enter Comment" with the pointer on the canvas, a
  // click there once the mode shows its cursor, the text.
  outside::move_pointer(win, 600, 400);
  outside::Choice enter_comment = outside::choose(win, 's', 't');
  ASSERT_TRUE(enter_comment.made);
  ASSERT_TRUE(outside::await_mode_cursor(enter_comment, "the cursor of Enter Comment"));
  outside::click(1);
  ASSERT_TRUE(answer_prompt("unsaved note"));

  // Each question answered by keys; the next close asks again only if the
  // editor lived on.
  auto running = [&editor] { return waitpid(editor.pid(), nullptr, WNOHANG) == 0; };
  auto answer_question = [&](const char *when, const std::vector<std::string> &keys) {
    close_window(win);
    Window question = outside::await_window("yesno_dialog_popup");
    if (question == 0) return false;
    EXPECT_TRUE(running()) << when;
    if (!outside::focus(question)) return false;
    outside::keys(keys);
    return outside::await_gone(question, std::string("the question ") + when);
  };
  ASSERT_TRUE(answer_question("the first time", {"Return"}));  // the default button, "Cancel"
  EXPECT_TRUE(running());
  // Escape, the key one backs off with, cancels too.
  ASSERT_TRUE(answer_question("the second time", {"Escape"}));
  EXPECT_TRUE(running());
  // From "Cancel" to "No", and press it.
  ASSERT_TRUE(answer_question("the third time", {"Left", "space"}));
  harness::Run run = editor.finish();
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(file_text(lib + "/dags/demo_top.dag"), demo_top);
}


// A wait that gives up says what the screen showed then: the windows mapped,
// where the keyboard focus is, the menus posted, the grabs held.
TEST(Blackbox, AWaitThatGivesUpSaysWhatWasOnTheScreen) {
  harness::Process editor({});
  Window win = editor.wait_for_window();
  ASSERT_NE(win, 0u);
  ASSERT_TRUE(outside::focus(win));
  auto report_of_a_wait_given_up = [] {
    ::testing::TestPartResultArray failures;
    {
      ::testing::ScopedFakeTestPartResultReporter reporter(
          ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
      EXPECT_FALSE(outside::await("a state that never comes", [] { return false; }, 100));
    }
    EXPECT_EQ(failures.size(), 1);
    return failures.size() == 1 ? std::string(failures.GetTestPartResult(0).message()) : std::string();
  };
  auto hex = [](Window w) {
    std::ostringstream s;
    s << "0x" << std::hex << w;
    return s.str();
  };
  // The main window as the report shows it: where the server has it and
  // its size, which follows the screen's.
  XWindowAttributes attr;
  ASSERT_NE(XGetWindowAttributes(outside::display(), win, &attr), 0);
  const std::string main_window = hex(win) + " \"vorna\" class Vorna at " + std::to_string(attr.x) + "," +
                                  std::to_string(attr.y) + " size " + std::to_string(attr.width) + "x" +
                                  std::to_string(attr.height) + "\n";

  std::string report = report_of_a_wait_given_up();
  for (const std::string &line : {std::string("a state that never comes did not come within 100 ms\n"), main_window,
                                  std::string("  menus posted: 0\n"), "  keyboard focus: " + hex(win) + " \"vorna\"\n",
                                  std::string("  pointer free, keyboard free\n")}) {
    EXPECT_NE(report.find(line), std::string::npos) << "no \"" << line << "\" in:\n" << report;
  }

  // "Circuit" posted: its menu's window, the focus in it, the grabs held.
  outside::keys({"alt+c"});
  Window menu = 0;
  ASSERT_TRUE(outside::await("the menu posted", [&menu] {
    std::vector<Window> menus = outside::posted_menus();
    menu = menus.size() == 1 ? menus[0] : 0;
    return menu != 0 && outside::focus_window() == menu;
  }));
  report = report_of_a_wait_given_up();
  for (const std::string &line : {main_window, std::string("  menus posted: 1\n"),
                                  "  keyboard focus: " + hex(menu) + " \"\"\n",
                                  std::string("  pointer grabbed by a client, keyboard grabbed by a client\n")}) {
    EXPECT_NE(report.find(line), std::string::npos) << "no \"" << line << "\" in:\n" << report;
  }
  EXPECT_NE(report.find(hex(menu) + " \"\" at "), std::string::npos) << report;
  EXPECT_NE(report.find(", override-redirect: a posted menu\n"), std::string::npos) << report;
}

// A resource limit for the processes this test starts while it lives: they
// inherit it from the moment they are forked. This process writes and
// allocates nothing of note meanwhile.
class ChildLimit {
 public:
  ChildLimit(int resource, rlim_t value) : resource_(resource) {
    getrlimit(resource_, &saved_);
    rlimit lowered = saved_;
    lowered.rlim_cur = value;
    setrlimit(resource_, &lowered);
  }
  ~ChildLimit() { setrlimit(resource_, &saved_); }
  ChildLimit(const ChildLimit &) = delete;
  ChildLimit &operator=(const ChildLimit &) = delete;

 private:
  int resource_;
  rlimit saved_{};
};

std::vector<std::string> dir_names(const std::string &dir) {
  std::vector<std::string> v;
  for (const auto &e : std::filesystem::directory_iterator(dir)) v.push_back(e.path().filename());
  std::sort(v.begin(), v.end());
  return v;
}

// Save under "ulimit -f" smaller than the cell: the write past the limit
// raises SIGXFSZ. The editor fails the save as on a full disk and goes on:
// the cell file as it was, no temporary file left, the failure shown.
TEST(Blackbox, SaveBeyondTheFileSizeLimitFailsAndTheEditorGoesOn) {
  SampleLibrary lib;
  std::string cell = lib.dags() + "/demo_top.dag";
  const std::string old_text = file_text(cell);
  ASSERT_GT(old_text.size(), 2048u);
  const std::vector<std::string> old_names = dir_names(lib.dags());

  std::unique_ptr<harness::Process> editor;
  {
    ChildLimit limit(RLIMIT_FSIZE, 2048);
    editor = std::make_unique<harness::Process>(std::vector<std::string>{"-scem_load", "demo_top"},
                                                lib.env());
  }
  Window win = editor->wait_for_window();
  ASSERT_NE(win, 0u);
  ASSERT_TRUE(outside::choose(win, 'c', 's').made);
  Window message = outside::await_window("msg_dialog_popup");  // the failed save's
  ASSERT_NE(message, 0u);
  ASSERT_TRUE(outside::focus(message));
  outside::keys({"Return"});
  ASSERT_TRUE(outside::await_gone(message, "the message"));
  ASSERT_TRUE(outside::choose(win, 'c', 'e').made);
  harness::Run run = editor->finish();
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("cannot write file " + cell + "\n"), std::string::npos) << run.out;
  EXPECT_EQ(file_text(cell), old_text);
  EXPECT_EQ(dir_names(lib.dags()), old_names);
}

// A FIFO as LIB_ID and as parcells.lst: "Enter Cell" and "Save as" read them
// and would wait for a writer for ever. The editor says so and goes on.
TEST(Blackbox, LibraryFilesThatAreFifosDoNotHangTheEditor) {
  SampleLibrary lib;
  for (const std::string &path : {lib.cells() + "/LIB_ID", lib.dags() + "/parcells.lst"}) {
    std::filesystem::remove(path);
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
  }
  harness::Process editor({}, lib.env());
  Window win = editor.wait_for_window();
  ASSERT_NE(win, 0u);
  const std::string lib_id_message =
      "Read Dag: Cannot read Library Identification in " + lib.cells() + "\n";

  ASSERT_TRUE(outside::choose(win, 's', 'e').made);  // "Enter Cell"
  EXPECT_NE(outside::await_window("cell_dialog"), 0u);
  EXPECT_TRUE(editor.wait_for_output(lib_id_message));
  EXPECT_TRUE(editor.wait_for_output("Read Parcell-Lib: " + lib.dags() + "/parcells.lst is not a regular file\n"));

  // "Save as" checks the new name against the basic cells, reading LIB_ID again.
  ASSERT_TRUE(outside::choose(win, 'c', 'a').made);
  ASSERT_TRUE(answer_prompt("fresh"));
  std::string saved = lib.dags() + "/fresh.dag";
  EXPECT_TRUE(outside::await("the file " + saved, [&saved] { return std::filesystem::exists(saved); }));

  ASSERT_TRUE(outside::choose(win, 'c', 'e').made);
  harness::Run run = editor.finish();
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.status, 0);
  size_t first = run.out.find(lib_id_message);
  EXPECT_NE(run.out.find(lib_id_message, first + 1), std::string::npos) << run.out;
}

// A large cell read with the address space limited: it takes one buffer of
// its size, so a 60 MB cell is read within 150 MB; with less, the editor
// ends by the program's one out-of-memory rule, not by an uncaught
// exception.
TEST(Blackbox, ALargeCellUnderAnAddressSpaceLimit) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer reserves more address space than the limit allows";
#else
  SampleLibrary lib;
  {
    std::string text = file_text(lib.dags() + "/buf.dag");
    text.replace(text.find("\nbuf\n"), 5, "\nbig\n");
    std::ofstream out(lib.dags() + "/big.dag");
    out << text;
    const std::string blanks = std::string(999, ' ') + "\n";
    for (size_t n = text.size(); n < (60u << 20); n += blanks.size()) out << blanks;
  }
  // The stray word after the load ends the editor with the usage text.
  const std::vector<std::string> words = {"-scem_load", "big", "stray"};
  auto run_within = [&](rlim_t bytes) {
    std::unique_ptr<harness::Process> editor;
    {
      ChildLimit limit(RLIMIT_AS, bytes);
      editor = std::make_unique<harness::Process>(words, lib.env());
    }
    return editor->finish(60000);
  };
  harness::Run fits = run_within(150u << 20);
  EXPECT_EQ(fits.signal, 0);
  EXPECT_EQ(fits.status, 1) << fits.err;
  EXPECT_EQ(fits.out, usage);  // read without a word
  EXPECT_EQ(fits.err, "");
  harness::Run short_of_memory = run_within(60u << 20);
  EXPECT_EQ(short_of_memory.signal, 0);
  EXPECT_EQ(short_of_memory.status, 2);
  EXPECT_EQ(short_of_memory.err.rfind("fatal error - out of memory in ", 0), 0u)
      << short_of_memory.err;
#endif
}

}  // namespace
