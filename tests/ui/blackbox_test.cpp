// Runs of the real binary: the command line, its exit statuses, and the main
// window as the X server shows it.
// GoogleTest before the X headers, whose macros (None, Bool) clash with it.
#include <gtest/gtest.h>

#include "tests/ui/harness.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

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
  ASSERT_EQ(DisplayWidth(dpy, DefaultScreen(dpy)), 1280);
  ASSERT_EQ(DisplayHeight(dpy, DefaultScreen(dpy)), 1024);

  harness::Process editor({});
  Window win = editor.wait_for_window();
  ASSERT_NE(win, 0u) << "no main window";
  XWindowAttributes attr;
  XGetWindowAttributes(dpy, win, &attr);
  EXPECT_EQ(attr.width, 1152);
  EXPECT_EQ(attr.height, 921);

  // The canvas takes the right column below the menu bar; its inside is black
  // once the window has been drawn.
  usleep(300 * 1000);
  const harness::Rgb black{0, 0, 0};
  for (int x = 350; x <= 950; x += 150) {
    for (int y = 150; y <= 550; y += 100) {
      EXPECT_EQ(harness::pixel_rgb(win, x, y), black) << x << "," << y;
    }
  }
  // The left column is grey.
  EXPECT_EQ(harness::pixel_rgb(win, 80, 700), harness::named_rgb("grey"));
  XCloseDisplay(dpy);
}

// What a window manager sends when the designer closes the window.
void close_window(Window win) {
  Display *dpy = XOpenDisplay(nullptr);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = win;
  e.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(dpy, win, False, NoEventMask, &e);
  XSync(dpy, False);
  XCloseDisplay(dpy);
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

// Runs xdotool with these words; its status.
int xdotool(const std::vector<std::string> &words) {
  std::vector<std::string> args{"xdotool"};
  args.insert(args.end(), words.begin(), words.end());
  std::vector<char *> argv;
  for (auto &a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The viewable top-level window of that title, once it is there.
std::string window_named(const char *title) {
  Display *dpy = XOpenDisplay(nullptr);
  Window found = 0;
  for (int i = 0; i < 100 && found == 0; i++) {
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &n);
    for (unsigned k = 0; k < n && found == 0; k++) {
      char *name = nullptr;
      XWindowAttributes attr;
      if (XFetchName(dpy, children[k], &name) != 0 && std::strcmp(name, title) == 0 &&
          XGetWindowAttributes(dpy, children[k], &attr) != 0 && attr.map_state == IsViewable) {
        found = children[k];
      }
      XFree(name);
    }
    XFree(children);
    if (found == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  XCloseDisplay(dpy);
  return found != 0 ? std::to_string(found) : "";
}

// The keys a designer presses, with a pause between them so that each menu
// has posted before the next key.
void keys(const std::string &window, const std::vector<std::string> &sequence) {
  ASSERT_EQ(xdotool({"windowfocus", "--sync", window}), 0);
  for (const std::string &k : sequence) {
    if (k.rfind("alt+", 0) == 0) {
      // xdotool's own alt+x releases Alt first, which does not post a Motif menu.
      xdotool({"keydown", "alt", "key", k.substr(4), "keyup", "alt"});
    } else {
      xdotool({"key", k});
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
}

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
  std::string main_window = std::to_string(win);

  // "Circuit" > "Read": the dialog's list has the keys; demo_top is the
  // third cell; three tabs reach the buttons, "Hierarchy" is the second.
  keys(main_window, {"alt+c", "r"});
  std::string dialog = window_named("dag_dialog");
  ASSERT_FALSE(dialog.empty());
  keys(dialog, {"ctrl+Home", "Down", "Down", "Tab", "Tab", "Tab", "Right", "space"});
  ASSERT_TRUE(editor.wait_for_output("Circuit \"demo_top\" loaded,"));

  // buf, read as a schematic with "Schematic", the first button.
  keys(main_window, {"alt+c", "r"});
  dialog = window_named("dag_dialog");
  keys(dialog, {"ctrl+Home", "Down", "Tab", "Tab", "Tab", "space"});
  ASSERT_TRUE(editor.wait_for_output("Reading Schematic \"buf\"\n"));

  // "Save as" under a new name.
  keys(main_window, {"alt+c", "a"});
  std::string prompt = window_named("prompt_dialog_popup");
  ASSERT_FALSE(prompt.empty());
  ASSERT_EQ(xdotool({"windowfocus", "--sync", prompt}), 0);
  xdotool({"type", "--delay", "30", "buf_copy"});
  keys(prompt, {"Return"});
  std::string saved = lib + "/dags/buf_copy.dag";
  for (int i = 0; i < 100 && !std::filesystem::exists(saved); i++) std::this_thread::sleep_for(std::chrono::milliseconds(50));

  keys(main_window, {"alt+c", "e"});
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
  std::string main_window = std::to_string(win);

  // "Schematic Editor" > "Enter Comment", a click on the canvas, the text.
  keys(main_window, {"alt+s", "t"});
  ASSERT_EQ(xdotool({"mousemove", "--window", main_window, "600", "400", "click", "1"}), 0);
  std::string prompt = window_named("prompt_dialog_popup");
  ASSERT_FALSE(prompt.empty());
  ASSERT_EQ(xdotool({"windowfocus", "--sync", prompt}), 0);
  xdotool({"type", "--delay", "30", "unsaved note"});
  keys(prompt, {"Return"});

  auto running = [&editor] { return waitpid(editor.pid(), nullptr, WNOHANG) == 0; };
  close_window(win);
  std::string question = window_named("yesno_dialog_popup");
  ASSERT_FALSE(question.empty()) << "no question";
  EXPECT_TRUE(running());
  keys(question, {"Return"});  // the default button, "Cancel"
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_TRUE(running());

  // Escape, the key one backs off with, cancels too.
  close_window(win);
  question = window_named("yesno_dialog_popup");
  ASSERT_FALSE(question.empty()) << "no question the second time";
  keys(question, {"Escape"});
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_TRUE(running());

  close_window(win);
  question = window_named("yesno_dialog_popup");
  ASSERT_FALSE(question.empty()) << "no question the third time";
  keys(question, {"Left", "space"});  // from "Cancel" to "No", and press it
  harness::Run run = editor.finish();
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(file_text(lib + "/dags/demo_top.dag"), demo_top);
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
  std::string main_window = std::to_string(win);
  keys(main_window, {"alt+c", "s"});
  std::string message = window_named("msg_dialog_popup");
  EXPECT_FALSE(message.empty()) << "no message of the failed save";
  if (!message.empty()) keys(message, {"Return"});
  keys(main_window, {"alt+c", "e"});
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
  std::string main_window = std::to_string(win);
  const std::string lib_id_message =
      "Read Dag: Cannot read Library Identification in " + lib.cells() + "\n";

  keys(main_window, {"alt+s", "e"});  // "Enter Cell"
  EXPECT_FALSE(window_named("cell_dialog").empty()) << "no cell dialog";
  EXPECT_TRUE(editor.wait_for_output(lib_id_message, 2000));
  EXPECT_TRUE(editor.wait_for_output(
      "Read Parcell-Lib: " + lib.dags() + "/parcells.lst is not a regular file\n", 2000));

  // "Save as" checks the new name against the basic cells, reading LIB_ID again.
  keys(main_window, {"alt+c", "a"});
  std::string prompt = window_named("prompt_dialog_popup");
  ASSERT_FALSE(prompt.empty());
  ASSERT_EQ(xdotool({"windowfocus", "--sync", prompt}), 0);
  xdotool({"type", "--delay", "30", "fresh"});
  keys(prompt, {"Return"});
  std::string saved = lib.dags() + "/fresh.dag";
  for (int i = 0; i < 100 && !std::filesystem::exists(saved); i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(std::filesystem::exists(saved));

  keys(main_window, {"alt+c", "e"});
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
