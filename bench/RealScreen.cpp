// The built program on a virtual X server (Xvfb, 1920 × 1080), driven through the XTest
// extension as the scanner drives it, its screen read back from the X server. The same sale
// as bench_ScanToScreen (a store of 100,000 products, a sale of 50 lines, each measured scan
// the product of the line that has the focus), so the two figures compare directly; that
// benchmark is run alongside for the headless figure.
//
//   bench_RealScreen [scans [products [trades [runs]]]]
//
// Figures, each as min / median / max where it is a time:
//   first frame    - from starting the program until the X screen shows the sales screen
//   ready to sell  - from starting the program until a scan sent at the first frame shows
//   key to pixels  - from the closing framing key of a scan until the line's count cell on the
//                    X screen has changed (polled with XGetImage)
//   memory         - resident set and threads once ready, and after the scans; whether any
//                    OpenGL library is mapped
//   idle           - CPU time and wake-ups (voluntary and involuntary context switches of
//                    every thread) over 30 idle seconds after the scans
//   the X server alone - after the idle time, a client of this benchmark's own in the till's
//                    place: an XTest key until it has the KeyPress, an image it puts until the
//                    screen shows it (MeasureXFloors). Their sum is the part of the X screen's
//                    time over headless that no till can save.
// The screen is read without pauses between reads; keys go 2 ms apart (see VirtualScreen::Key).
//
// Key to pixels is set beside bench_ScanToScreen's figure, and both measure the same thing:
//  - the till has rested as long before the closing key (kRest, passed to the other benchmark);
//  - the same strip is read: the 81 pixels at the count's left, as wide as the other
//    benchmark's strip. The box of everything a scan changes (count, sum and total, about
//    1650 × 23 pixels) took 0.12–0.14 ms a read, four times the strip's 0.03 ms, and every read
//    is work for the X server, which the till's own frame then waits behind;
//  - the closing key is pressed, and let go only once the pixels are seen: the other benchmark
//    injects the press alone, and the release's message would otherwise be handled by the
//    window in the middle of the scan it measures.
// BENCH_IDLE_SECONDS sets the idle time; BENCH_RUN_DIR another build's run directory.
// Targets: first frame < 0.2 s, key to pixels within 1.15 × the headless figure, idle below
// 0.1 % CPU and 15 wake-ups a second. Exits with 1 when one is missed, with 0 and "skipped"
// when Xvfb or the program is missing.

#include <fcntl.h>
#include <signal.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchDatabase.h"
#include "bench/BenchWindowSide.h"
#include "ui/Theme.h"

// Last: Xlib's macros (None, Bool, Status, ...) would clash with names in our headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
// How long the till rests between the barcode's characters and the closing key: long enough for
// it to have read the characters, so that the clock runs for the closing key alone.
constexpr int kRest = 60;
// The width of the strip read for the count: bench_ScanToScreen reads 81 pixels too.
constexpr int kStripWidth = 81;

double MillisecondsSince(Clock::time_point start)
{
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void SleepMs(int ms)
{
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

struct Spread {
  double min = -1, median = -1, max = -1;
};

Spread SpreadOf(std::vector<double> values)
{
  if (values.empty())
    return {};
  std::sort(values.begin(), values.end());
  return {values.front(), values[values.size() / 2], values.back()};
}

std::string Show(const Spread& s, const char* unit, double scale = 1.0)
{
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "min %.3f / median %.3f / max %.3f %s", s.min * scale, s.median * scale,
                s.max * scale, unit);
  return buffer;
}

// The barcodes the database filler gives; every 50th product is withdrawn.
std::string BarcodeOf(int id)
{
  return bench::Barcode(4000000000000LL + id);
}

int SellableId(int n)
{
  int id = n + 1 + n / 49;
  return id % 50 == 0 ? id + 1 : id;
}

std::string FindInPath(const char* name)
{
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':'))
    if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0)
      return dir + "/" + name;
  return "";
}

// A virtual X server of its own on the first free display number.
class VirtualScreen {
public:
  bool Start(const std::string& xvfb, const std::string& log)
  {
    for (int n = 180; n < 230; ++n) {
      const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
      if (fs::exists(socket) || fs::exists("/tmp/.X" + std::to_string(n) + "-lock"))
        continue;
      const std::string name = ":" + std::to_string(n);
      const std::string screen = std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24";
      fPid = fork();
      if (fPid == 0) {
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        execl(xvfb.c_str(), "Xvfb", name.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
              static_cast<char*>(nullptr));
        _exit(127);
      }
      for (int i = 0; i < 200; ++i) {
        if (fs::exists(socket) && (fDisplay = XOpenDisplay(name.c_str())) != nullptr) {
          fName = name;
          XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
          // Top-level windows coming and going, so that the program's window is waited for.
          XSelectInput(fDisplay, DefaultRootWindow(fDisplay), SubstructureNotifyMask);
          return true;
        }
        if (waitpid(fPid, nullptr, WNOHANG) == fPid)
          break;
        SleepMs(25);
      }
      Stop();
    }
    return false;
  }

  void Stop()
  {
    if (fDisplay)
      XCloseDisplay(fDisplay);
    fDisplay = nullptr;
    if (fPid > 0) {
      kill(fPid, SIGTERM);
      waitpid(fPid, nullptr, 0);
    }
    fPid = -1;
  }

  ~VirtualScreen() { Stop(); }

  Display* X() const { return fDisplay; }
  const std::string& Name() const { return fName; }

  // The screen's pixels in a rectangle, 0x00RRGGBB.
  std::vector<uint32> Read(int x, int y, int width, int height) const
  {
    std::vector<uint32> pixels;
    XImage* image = XGetImage(fDisplay, DefaultRootWindow(fDisplay), x, y, unsigned(width), unsigned(height),
                              AllPlanes, ZPixmap);
    if (!image)
      return pixels;
    pixels.resize(size_t(width) * size_t(height));
    for (int row = 0; row < height; ++row) {
      uint32* out = pixels.data() + size_t(row) * size_t(width);
      if (image->bits_per_pixel == 32) {
        std::memcpy(out, image->data + ptrdiff_t(row) * image->bytes_per_line, size_t(width) * 4);
        for (int column = 0; column < width; ++column)
          out[column] &= 0xffffffu;
      } else {
        for (int column = 0; column < width; ++column)
          out[column] = uint32(XGetPixel(image, column, row)) & 0xffffffu;
      }
    }
    XDestroyImage(image);
    return pixels;
  }

  uint32 Pixel(int x, int y) const
  {
    const std::vector<uint32> one = Read(x, y, 1, 1);
    return one.empty() ? 0 : one[0];
  }

  void Key(KeySym sym, bool shift = false)
  {
    Press(sym, shift);
    Release(sym, shift);
  }

  // A key pressed and held; Release() lets it go.
  void Press(KeySym sym, bool shift = false)
  {
    // Keys a scanner sends come a few milliseconds apart. Struck with no gap, keys carry the
    // same X server time (milliseconds), and SDL's X11 input takes a release followed by a
    // press at the same time for the key repeating: the scan is lost (tried: the first scan
    // never shows). The gap goes before a key, not after it, so that the screen is read from
    // the moment the last key of a scan is sent.
    std::this_thread::sleep_until(fLastKey + std::chrono::milliseconds(2));
    const KeyCode code = XKeysymToKeycode(fDisplay, sym);
    const KeyCode shiftCode = XKeysymToKeycode(fDisplay, XK_Shift_L);
    if (shift)
      XTestFakeKeyEvent(fDisplay, shiftCode, True, CurrentTime);
    XTestFakeKeyEvent(fDisplay, code, True, CurrentTime);
    XFlush(fDisplay);
    fLastKey = Clock::now();
  }

  void Release(KeySym sym, bool shift = false)
  {
    XTestFakeKeyEvent(fDisplay, XKeysymToKeycode(fDisplay, sym), False, CurrentTime);
    if (shift)
      XTestFakeKeyEvent(fDisplay, XKeysymToKeycode(fDisplay, XK_Shift_L), False, CurrentTime);
    XFlush(fDisplay);
  }

  void Type(const std::string& text)
  {
    for (char c : text) {
      const bool upper = c >= 'A' && c <= 'Z';
      Key(XStringToKeysym(std::string(1, upper ? char(c - 'A' + 'a') : c).c_str()), upper);
    }
  }

  // Gives the input focus to the top-level window named `title`; true once it has it. A
  // window not yet mapped refuses it (the error is ignored, see Start), so this is retried.
  bool Focus(const char* title)
  {
    Window focused = 0;
    int revert = 0;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    bool found = false;
    if (XQueryTree(fDisplay, DefaultRootWindow(fDisplay), &root, &parent, &children, &count)) {
      for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        if (XFetchName(fDisplay, children[i], &name) && name) {
          if (std::strcmp(name, title) == 0) {
            XSetInputFocus(fDisplay, children[i], RevertToParent, CurrentTime);
            XSync(fDisplay, False);
            XGetInputFocus(fDisplay, &focused, &revert);
            found = focused == children[i];
          }
          XFree(name);
        }
      }
      XFree(children);
    }
    XSync(fDisplay, False);
    return found;
  }

  // Waits until a top-level window named `title` is mapped (true), or the time-out passes.
  bool WaitForMappedWindow(const char* title, Clock::time_point deadline)
  {
    while (true) {
      while (XPending(fDisplay) > 0) {
        XEvent event;
        XNextEvent(fDisplay, &event);
        if (event.type == MapNotify && Named(event.xmap.window, title))
          return true;
      }
      if (!WaitForEvent(deadline))
        return false;
    }
  }

  // Waits until no top-level window named `title` is left (true), or the time-out passes.
  bool WaitForNoWindow(const char* title, Clock::time_point deadline)
  {
    while (HasWindow(title)) {
      // Nothing to read means nothing has changed; a destroyed window is announced.
      while (XPending(fDisplay) > 0) {
        XEvent event;
        XNextEvent(fDisplay, &event);
      }
      if (!HasWindow(title))
        break;
      if (!WaitForEvent(deadline))
        return false;
    }
    return true;
  }

private:
  bool Named(Window window, const char* title) const
  {
    char* name = nullptr;
    if (!XFetchName(fDisplay, window, &name) || !name)
      return false;
    const bool same = std::strcmp(name, title) == 0;
    XFree(name);
    return same;
  }

  bool HasWindow(const char* title) const
  {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    bool found = false;
    if (XQueryTree(fDisplay, DefaultRootWindow(fDisplay), &root, &parent, &children, &count)) {
      for (unsigned i = 0; i < count && !found; ++i)
        found = Named(children[i], title);
      XFree(children);
    }
    return found;
  }

  // Blocks until the X server has sent something or the deadline passes.
  bool WaitForEvent(Clock::time_point deadline) const
  {
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
    if (left <= 0)
      return false;
    const int fd = ConnectionNumber(fDisplay);
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(fd, &readable);
    timeval timeout{time_t(left / 1000000), suseconds_t(left % 1000000)};
    return select(fd + 1, &readable, nullptr, nullptr, &timeout) >= 0;
  }

  pid_t fPid = -1;
  Display* fDisplay = nullptr;
  std::string fName;
  Clock::time_point fLastKey;
};

// The program directory: a copy of the program, its pictures and click sound, a configuration
// with shutdownOnExit "0", and a filled database.
struct ProgramDir {
  bench::ScratchDir dir;

  bool Make(const fs::path& built, const bench::FillSize& size)
  {
    std::error_code error;
    fs::copy_file(built / "ladora", dir.File("ladora"), error);
    if (error)
      return false;
    fs::create_directory_symlink(fs::absolute(built / "pictures"), dir.File("pictures"));
    fs::copy_file(built / "klack", dir.File("klack"), error);
    bench::WriteTillConfig(dir.Path());
    bench::FillDatabase(dir.File("ladora.db"), size);
    return true;
  }
};

// One started program, its output in files of its own.
class Till {
public:
  Till(const ProgramDir& program, const std::string& display) : fOut(program.dir.File("out"))
  {
    fPid = fork();
    if (fPid == 0) {
      if (chdir(program.dir.Path().c_str()) != 0)
        _exit(127);
      const int out = open(fOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = open(program.dir.File("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(out, STDOUT_FILENO);
      dup2(err, STDERR_FILENO);
      setenv("DISPLAY", display.c_str(), 1);
      // No sound card here; the dummy driver plays for the sound's length like a device.
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      const std::string program_path = program.dir.File("ladora");
      execl(program_path.c_str(), "ladora", static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~Till()
  {
    if (fPid > 0) {
      kill(fPid, SIGKILL);
      waitpid(fPid, nullptr, 0);
    }
  }
  Till(const Till&) = delete;
  Till& operator=(const Till&) = delete;

  pid_t Pid() const { return fPid; }
  // The last lines of the program's output, for a failure report.
  std::string Tail(size_t count = 15) const
  {
    std::ifstream in(fOut);
    std::vector<std::string> kept;
    for (std::string line; std::getline(in, line);) {
      kept.push_back(line);
      if (kept.size() > count)
        kept.erase(kept.begin());
    }
    std::string text;
    for (const std::string& line : kept)
      text += "  | " + line + "\n";
    return text;
  }
  bool Running() const { return fPid > 0 && waitpid(fPid, nullptr, WNOHANG) == 0; }


private:
  pid_t fPid = -1;
  std::string fOut;
};

// What /proc says about a process: each thread's context switches, CPU time, memory.
struct ProcessState {
  std::map<std::string, long long> switchesByThread;  // by thread id
  double cpuSeconds = 0;
  long rssKiB = 0;
  long peakKiB = 0;
  int threads = 0;
};

long StatusField(const std::string& path, const char* field)
{
  std::ifstream in(path);
  std::string line;
  const size_t length = std::strlen(field);
  while (std::getline(in, line))
    if (line.compare(0, length, field) == 0)
      return std::atol(line.c_str() + length);
  return 0;
}

ProcessState StateOf(pid_t pid)
{
  ProcessState state;
  const std::string proc = "/proc/" + std::to_string(pid);
  std::error_code error;
  for (const auto& task : fs::directory_iterator(proc + "/task", error)) {
    const std::string status = task.path().string() + "/status";
    const long long switches =
      StatusField(status, "voluntary_ctxt_switches:") + StatusField(status, "nonvoluntary_ctxt_switches:");
    state.switchesByThread[task.path().filename().string()] = switches;
    ++state.threads;
  }
  std::ifstream statFile(proc + "/stat");
  std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
  // Fields after the command name, which is in parentheses and may hold spaces.
  std::stringstream rest(stat.substr(stat.rfind(')') + 2));
  std::vector<std::string> fields;
  for (std::string f; rest >> f;)
    fields.push_back(f);
  if (fields.size() > 12)  // utime and stime are fields 14 and 15 of the whole line
    state.cpuSeconds = double(std::atoll(fields[11].c_str()) + std::atoll(fields[12].c_str())) / double(sysconf(_SC_CLK_TCK));
  state.rssKiB = StatusField(proc + "/status", "VmRSS:");
  state.peakKiB = StatusField(proc + "/status", "VmHWM:");
  return state;
}

// Context switches between two looks at a process, thread by thread: the difference of the two
// totals goes wrong (even below zero) when a thread ends in between and takes its count with it.
// A thread that began in between counts with all of its switches; one that ended counts as one
// switch at least, since ending is not being idle.
long long SwitchesBetween(const ProcessState& start, const ProcessState& end)
{
  long long switches = 0;
  for (const auto& [thread, count] : end.switchesByThread) {
    const auto before = start.switchesByThread.find(thread);
    switches += before == start.switchesByThread.end() ? count : count - before->second;
  }
  for (const auto& entry : start.switchesByThread)
    if (end.switchesByThread.count(entry.first) == 0)
      switches += 1;
  return switches;
}

// OpenGL, EGL or LLVM libraries in the process's memory map.
std::vector<std::string> GraphicsLibraries(pid_t pid)
{
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::vector<std::string> found;
  std::string line;
  const char* names[] = {"/libGL.", "/libGLX", "/libEGL.", "/libLLVM", "_dri.so", "/libgallium", "/libglapi"};
  while (std::getline(maps, line))
    for (const char* name : names)
      if (line.find(name) != std::string::npos) {
        const std::string file = line.substr(line.find('/'));
        if (std::find(found.begin(), found.end(), file) == found.end())
          found.push_back(file);
      }
  return found;
}

bool SalesScreenShown(const VirtualScreen& x)
{
  const auto rgb = [](rgb_color c) { return uint32(c.red) << 16 | uint32(c.green) << 8 | c.blue; };
  return x.Pixel(5, 5) == rgb(kBorderColor) && x.Pixel(kWidth / 2, 40) == rgb(kViewColor);
}

struct Start {
  double firstFrame = -1;
  double ready = -1;
};

// Starts the till and times its first frame and its first scan on the screen.
Start StartAndScan(VirtualScreen& x, const Till& till, Clock::time_point started, const std::string& barcode)
{
  Start start;
  if (!x.WaitForMappedWindow("Ladora", started + std::chrono::seconds(60)))
    return start;
  // The window takes the focus as soon as it is mapped, as a window manager would give it,
  // so that keys sent at the first frame are the window's. Then the screen is read without a
  // pause until it shows the sales screen: a read is a round trip to the X server, which
  // serves the program's requests in between.
  bool focused = false;
  while (MillisecondsSince(started) < 60000 && till.Running()) {
    if (!focused)
      focused = x.Focus("Ladora");
    if (SalesScreenShown(x)) {
      start.firstFrame = MillisecondsSince(started) / 1000;
      break;
    }
  }
  if (start.firstFrame < 0 || !(focused || x.Focus("Ladora")))
    return start;
  const std::vector<uint32> before = x.Read(0, 0, kWidth, kHeight);
  x.Key(XK_Control_L);
  x.Type(barcode);
  x.Key(XK_Control_L);
  // The first frame is a whole finished frame of the welcome page, which then stands still
  // until a key comes: the next change on the screen is the sale.
  while (MillisecondsSince(started) < 120000 && till.Running()) {
    if (x.Read(0, 0, kWidth, kHeight) != before) {
      start.ready = MillisecondsSince(started) / 1000;
      break;
    }
  }
  return start;
}

// The bounding box of the pixels that differ between two full screens; width 0 when none.
struct Box {
  int x = 0, y = 0, width = 0, height = 0;
};

Box ChangedBox(const std::vector<uint32>& a, const std::vector<uint32>& b)
{
  int left = kWidth, top = kHeight, right = -1, bottom = -1;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (a[size_t(y) * kWidth + size_t(x)] != b[size_t(y) * kWidth + size_t(x)]) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  if (right < 0)
    return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

// The X server's own part of key to pixels, measured with a client of this benchmark's own in the
// till's place, from the same rest as a scan: a key sent through XTest until the client has its
// KeyPress (the X server and one thread woken, as for the till's display thread), and an image
// of the strip's size the client puts (through the socket; the till's goes through shared
// memory) while the reader reads, as it does when the till's frame comes, until the reader sees
// it. Medians in ms, -1 when not measured.
struct XFloors {
  double key = -1;
  double image = -1;
};

XFloors MeasureXFloors(VirtualScreen& x, int samples)
{
  XFloors floors;
  Display* client = XOpenDisplay(x.Name().c_str());
  if (!client)
    return floors;
  const int screen = DefaultScreen(client);
  constexpr int kStripHeight = 23;
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.event_mask = KeyPressMask | StructureNotifyMask;
  const Window window =
      XCreateWindow(client, RootWindow(client, screen), 0, 0, kStripWidth, kStripHeight, 0, CopyFromParent,
                    InputOutput, CopyFromParent, CWOverrideRedirect | CWEventMask, &attributes);
  XMapRaised(client, window);
  XSync(client, False);
  const int fd = ConnectionNumber(client);
  // Waits up to 2 s for an event of this type on the client's connection.
  const auto waitFor = [&](int type, Clock::time_point start) {
    while (MillisecondsSince(start) < 2000) {
      while (XPending(client) > 0) {
        XEvent event;
        XNextEvent(client, &event);
        if (event.type == type)
          return true;
      }
      fd_set readable;
      FD_ZERO(&readable);
      FD_SET(fd, &readable);
      timeval timeout{0, 100000};
      select(fd + 1, &readable, nullptr, nullptr, &timeout);
    }
    return false;
  };
  if (!waitFor(MapNotify, Clock::now())) {
    XCloseDisplay(client);
    return floors;
  }
  XSetInputFocus(client, window, RevertToParent, CurrentTime);
  XSync(client, False);

  std::vector<double> keys, images;
  for (int i = 0; i < samples; ++i) {
    SleepMs(kRest);
    const auto start = Clock::now();
    x.Press(XK_Control_L);
    if (waitFor(KeyPress, start))
      keys.push_back(MillisecondsSince(start));
    x.Release(XK_Control_L);
  }

  GC gc = XCreateGC(client, window, 0, nullptr);
  std::vector<uint32> pixels(size_t(kStripWidth) * kStripHeight);
  XImage* image = XCreateImage(client, DefaultVisual(client, screen), unsigned(DefaultDepth(client, screen)), ZPixmap,
                               0, reinterpret_cast<char*>(pixels.data()), kStripWidth, kStripHeight, 32, 0);
  for (int i = 0; image && image->bits_per_pixel == 32 && i < samples; ++i) {
    std::fill(pixels.begin(), pixels.end(), i % 2 ? 0x00ffffffu : 0x00203040u);
    const std::vector<uint32> before = x.Read(0, 0, kStripWidth, kStripHeight);
    SleepMs(kRest);
    for (const auto reading = Clock::now(); MillisecondsSince(reading) < 1.0;)
      x.Read(0, 0, kStripWidth, kStripHeight);
    const auto start = Clock::now();
    XPutImage(client, window, gc, image, 0, 0, 0, 0, kStripWidth, kStripHeight);
    XFlush(client);
    while (MillisecondsSince(start) < 2000)
      if (x.Read(0, 0, kStripWidth, kStripHeight) != before) {
        images.push_back(MillisecondsSince(start));
        break;
      }
  }
  if (image) {
    image->data = nullptr;  // the vector's
    XDestroyImage(image);
  }
  XFreeGC(client, gc);
  XDestroyWindow(client, window);
  XCloseDisplay(client);
  floors.key = SpreadOf(keys).median;
  floors.image = SpreadOf(images).median;
  return floors;
}

// Runs bench_ScanToScreen beside this program with the same sale and returns its median
// "to screen" time in ms, or -1.
double HeadlessMedian(const char* self, int scans, int products, int lines)
{
  const fs::path other = fs::path(self).parent_path() / "bench_ScanToScreen";
  const std::string command = other.string() + " " + std::to_string(scans) + " " + std::to_string(products) + " " +
                              std::to_string(lines) + " " + std::to_string(kRest) + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe)
    return -1;
  double median = -1;
  char line[512];
  while (std::fgets(line, sizeof line, pipe)) {
    std::fputs(("  headless: " + std::string(line)).c_str(), stdout);
    if (const char* at = std::strstr(line, "changed row on screen: median "))
      median = std::atof(at + std::strlen("changed row on screen: median "));
  }
  pclose(pipe);
  return median;
}

}  // namespace

int main(int argc, char** argv)
{
  const int scans = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
  bench::FillSize size;
  size.products = argc > 2 ? std::atoi(argv[2]) : 100000;
  size.trades = argc > 3 ? std::atoi(argv[3]) : 0;
  const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 5;
  const int lines = 50;
  const int idleSeconds = std::getenv("BENCH_IDLE_SECONDS") ? std::atoi(std::getenv("BENCH_IDLE_SECONDS")) : 30;

  const std::string xvfb = FindInPath("Xvfb");
  // Another build's run directory may be given, to measure its program with this benchmark.
  const fs::path built = std::getenv("BENCH_RUN_DIR") ? std::getenv("BENCH_RUN_DIR") : LADORA_RUN_DIR;
  if (xvfb.empty() || !fs::exists(built / "ladora")) {
    std::printf("skipped: %s\n", xvfb.empty() ? "Xvfb is not installed" : "the program is not built");
    return 0;
  }

  ProgramDir program;
  if (!program.Make(built, size)) {
    std::printf("cannot lay out the program directory\n");
    return 2;
  }
  VirtualScreen x;
  if (!x.Start(xvfb, program.dir.File("xvfb.log"))) {
    std::printf("skipped: Xvfb did not start\n");
    return 0;
  }
  int xtest[4];
  if (!XTestQueryExtension(x.X(), &xtest[0], &xtest[1], &xtest[2], &xtest[3])) {
    std::printf("skipped: the X server has no XTest\n");
    return 0;
  }
  std::printf("the program under Xvfb %s (%dx%d), %d products, %d trades; %d starts, %d scans into a sale of %d lines\n",
              x.Name().c_str(), kWidth, kHeight, size.products, size.trades, runs, scans, lines);

  // Start-ups: each a fresh process; the last one stays for the scans and the idle time.
  std::vector<double> frames, readies, rss, threads;
  std::unique_ptr<Till> till;
  for (int run = 0; run < runs; ++run) {
    till.reset();
    // The old window gone from the screen, so that its pixels are not taken for the new one's.
    if (!x.WaitForNoWindow("Ladora", Clock::now() + std::chrono::seconds(30))) {
      std::printf("run %d: the window of the last run is still on the screen\n", run + 1);
      return 2;
    }
    const auto started = Clock::now();
    till = std::make_unique<Till>(program, x.Name());
    const Start start = StartAndScan(x, *till, started, BarcodeOf(SellableId(0)));
    if (start.ready < 0) {
      std::printf("run %d: the till did not show %s (first frame %.3f s)\n", run + 1,
                  start.firstFrame < 0 ? "its sales screen" : "the first scan", start.firstFrame);
      std::printf("%s(after %.3f s, %s)\n", till->Tail(40).c_str(), bench::SecondsSince(started),
                  till->Running() ? "running" : "ended");
      return 2;
    }
    SleepMs(300);  // the start's last work done (the window full-screen, the backup begun)
    const ProcessState state = StateOf(till->Pid());
    std::printf("run %d: first frame %.3f s, ready to sell %.3f s; %.1f MiB resident, %d threads\n", run + 1,
                start.firstFrame, start.ready, state.rssKiB / 1024.0, state.threads);
    frames.push_back(start.firstFrame);
    readies.push_back(start.ready);
    rss.push_back(state.rssKiB / 1024.0);
    threads.push_back(state.threads);
  }

  // The sale: the first line is there from the last start; then the rest, scans 80 ms apart.
  for (int n = 1; n < lines; ++n) {
    x.Key(XK_Control_L);
    x.Type(BarcodeOf(SellableId(n)));
    x.Key(XK_Control_L);
    SleepMs(80);  // the barcode filter takes scans at least 50 ms apart
  }
  const std::string focused = BarcodeOf(SellableId(lines - 1));
  // Settling times for finding the count cell (no figure depends on them): the sale is on the
  // screen, and then the calibration scan's every change.
  SleepMs(1000);

  // Where the focused line's count stands: the topmost band of what one more scan changes.
  const std::vector<uint32> beforeScan = x.Read(0, 0, kWidth, kHeight);
  x.Key(XK_Control_L);
  x.Type(focused);
  x.Key(XK_Control_L);
  SleepMs(500);
  const std::vector<uint32> afterScan = x.Read(0, 0, kWidth, kHeight);
  Box cell = ChangedBox(beforeScan, afterScan);
  if (cell.width == 0) {
    std::printf("a scan of the focused line changed nothing on the screen (the till %s)\n%s",
                till->Running() ? "runs" : "has ended", till->Tail(20).c_str());
    return 2;
  }
  cell.height = std::min(cell.height, 40);
  std::vector<uint32> band(afterScan);
  const auto row = [](int y) { return ptrdiff_t(y) * kWidth; };
  std::copy(beforeScan.begin() + row(cell.y + cell.height), beforeScan.end(), band.begin() + row(cell.y + cell.height));
  cell = ChangedBox(beforeScan, band);
  cell.width = std::min(cell.width, kStripWidth);
  auto pollStart = Clock::now();
  for (int i = 0; i < 100; ++i)
    x.Read(cell.x, cell.y, cell.width, cell.height);
  const double pollCost = MillisecondsSince(pollStart) / 100;

  std::vector<double> toScreen;
  for (int i = 0; i < scans; ++i) {
    const std::vector<uint32> before = x.Read(cell.x, cell.y, cell.width, cell.height);
    x.Key(XK_Control_L);
    x.Type(focused);
    SleepMs(kRest);
    const auto start = Clock::now();
    x.Press(XK_Control_L);
    bool changed = false;
    while (MillisecondsSince(start) < 2000) {
      if (x.Read(cell.x, cell.y, cell.width, cell.height) != before) {
        changed = true;
        break;
      }
    }
    x.Release(XK_Control_L);
    if (!changed) {
      std::printf("scan %d: the count cell (%d,%d %dx%d) did not change on the screen\n", i, cell.x, cell.y,
                  cell.width, cell.height);
      const Box seen = ChangedBox(afterScan, x.Read(0, 0, kWidth, kHeight));
      std::printf("changed since the calibration: %d,%d %dx%d\n", seen.x, seen.y, seen.width, seen.height);
      return 2;
    }
    toScreen.push_back(MillisecondsSince(start));
    SleepMs(40);  // with kRest above, scans at least 50 ms apart, as the barcode filter needs
  }
  const ProcessState afterScans = StateOf(till->Pid());

  // Idle: after the last click's sound device has had time to close.
  SleepMs(3000);
  const ProcessState idleStart = StateOf(till->Pid());
  const auto idleBegan = Clock::now();
  SleepMs(idleSeconds * 1000);
  const ProcessState idleEnd = StateOf(till->Pid());
  const double idleTime = MillisecondsSince(idleBegan) / 1000;
  const double cpuPercent = 100.0 * (idleEnd.cpuSeconds - idleStart.cpuSeconds) / idleTime;
  const double wakeups = double(SwitchesBetween(idleStart, idleEnd)) / idleTime;
  const std::vector<std::string> graphics = GraphicsLibraries(till->Pid());
  // After the idle time: the client's window takes the focus and covers a corner of the till's.
  const XFloors floors = MeasureXFloors(x, 50);
  till.reset();
  x.Stop();

  std::printf("first frame:    %s\n", Show(SpreadOf(frames), "s").c_str());
  std::printf("ready to sell:  %s\n", Show(SpreadOf(readies), "s").c_str());
  std::printf("key to pixels:  %s (closing framing key to the changed count cell; one poll %.3f ms, %dx%d px)\n",
              Show(SpreadOf(toScreen), "ms").c_str(), pollCost, cell.width, cell.height);
  std::printf("once ready:     %s resident, %s threads\n", Show(SpreadOf(rss), "MiB").c_str(),
              Show(SpreadOf(threads), "").c_str());
  std::printf("after the scans: %.1f MiB resident (peak %.1f MiB), %d threads\n", afterScans.rssKiB / 1024.0,
              afterScans.peakKiB / 1024.0, afterScans.threads);
  std::printf("idle %.0f s:     %.3f %% CPU, %.2f wake-ups a second, %d threads\n", idleTime, cpuPercent, wakeups,
              idleEnd.threads);
  std::printf("graphics libraries mapped: %s\n", graphics.empty() ? "none" : "");
  for (const std::string& library : graphics)
    std::printf("  %s\n", library.c_str());

  // The headless benchmark's own scan spacing can miss under heavy load; it gets three tries.
  double headless = -1;
  for (int attempt = 0; attempt < 3 && headless < 0; ++attempt)
    headless = HeadlessMedian(argv[0], scans, size.products, lines);
  const Spread screen = SpreadOf(toScreen);
  std::printf("key to pixels, median: %.3f ms on the X screen, %.3f ms headless (ratio %.2f)\n", screen.median, headless,
              headless > 0 ? screen.median / headless : -1.0);
  std::printf("the X server alone, a client of this benchmark's in the till's place: key to the client median %.3f ms,"
              " an image put until seen median %.3f ms; together %.3f ms of the X screen's %.3f ms over headless\n",
              floors.key, floors.image, floors.key + floors.image, screen.median - headless);
  std::printf("targets: first frame < 0.2 s, key to pixels <= 1.15x headless, idle < 0.1 %% CPU and < 15 wake-ups/s\n");

  bool missed = SpreadOf(frames).median >= 0.2 || cpuPercent >= 0.1 || wakeups >= 15 || !graphics.empty();
  if (headless > 0 && screen.median > 1.15 * headless)
    missed = true;
  if (missed) {
    std::printf("TARGET MISSED\n");
    return 1;
  }
  return 0;
}
