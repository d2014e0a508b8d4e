// The SDL backend: a full-screen SDL window as the screen, and SDL's events as the kit's input.

#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <errno.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <optional>
#include <thread>
#include <vector>

#include "kit/app/AppDefs.h"
#include "kit/display/ChangedRows.h"
#include "kit/display/Display.h"
#include "kit/display/InputTranslator.h"
#include "kit/kernel/OS.h"

// Last: Xlib's macros (None, Bool, Status, ...) would clash with names in our headers.
#include <SDL2/SDL_syswm.h>

namespace kit {
namespace {

// A key press waits this long for its text before it counts as a key without text.
constexpr bigtime_t kTextWait = 20000;
// How long (ms) the screen stays still after its first frame before the window turns
// full-screen (X11 only, see SDLBackend::Run).
constexpr int kFullScreenQuiet = 200;

// SDL's input event, its fields copied for the translator; nothing for other events.
std::optional<BackendInput> InputFor(const SDL_Event& event)
{
  using Kind = BackendInput::Kind;
  BackendInput input;
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      input.kind = event.type == SDL_KEYDOWN ? Kind::KeyDown : Kind::KeyUp;
      input.scancode = int32(event.key.keysym.scancode);
      input.keycode = int32(event.key.keysym.sym);
      input.keyModifiers = event.key.keysym.mod;
      input.repeat = event.key.repeat != 0;
      return input;
    case SDL_TEXTINPUT:
      input.kind = Kind::Text;
      input.text = event.text.text;
      return input;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      input.kind = event.type == SDL_MOUSEBUTTONDOWN ? Kind::ButtonDown : Kind::ButtonUp;
      input.button = event.button.button;
      input.clicks = event.button.clicks;
      input.x = event.button.x;
      input.y = event.button.y;
      return input;
    case SDL_MOUSEMOTION:
      input.kind = Kind::Motion;
      input.buttonState = event.motion.state;
      input.x = event.motion.x;
      input.y = event.motion.y;
      return input;
    case SDL_MOUSEWHEEL:
      input.kind = Kind::Wheel;
      input.wheelY = event.wheel.y;
      input.wheelDirection = event.wheel.direction;
      SDL_GetMouseState(&input.x, &input.y);
      return input;
    default:
      return std::nullopt;
  }
}

// Xlib ends the process when the connection to the X server breaks, by exit() on the display
// thread while the others run on: objects they use are destroyed under them and a joinable
// thread aborts the process. The till ends at once instead, with status 1 and a line saying why,
// as after a crash, which loses no stored sale; whoever started it can start it again. SDL loads
// Xlib itself, so the handler is set through the library already loaded, if any.
void EndAtOnceWhenTheXServerIsLost()
{
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (!xlib)
    return;
  using IOErrorHandler = int (*)(void*);
  using SetIOErrorHandler = IOErrorHandler (*)(IOErrorHandler);
  if (auto set = reinterpret_cast<SetIOErrorHandler>(dlsym(xlib, "XSetIOErrorHandler")))
    set([](void*) -> int {
      std::fprintf(stderr, "%s: the display was lost: the connection to the X server broke\n",
                   program_invocation_short_name);
      std::fflush(stdout);
      std::fflush(stderr);
      _exit(EXIT_FAILURE);
    });
  dlclose(xlib);
}

// Whether SDL's video driver of this name puts its windows on a screen someone looks at.
bool ShowsOnAScreen(const char* driver)
{
  if (!driver)
    return false;
  for (const char* memoryOnly : {"offscreen", "dummy", "evdev"})
    if (std::strcmp(driver, memoryOnly) == 0)
      return false;
  return true;
}

// One borderless full-screen SDL window is the screen. SDL video and events belong to the
// thread that opened them, so that thread does everything SDL: events in, frames out.
class SDLBackend : public Display {
public:
  SDLBackend() : Display(0, 0) {}
  ~SDLBackend() override
  {
    Shutdown();
    if (fWakeFd >= 0)
      close(fWakeFd);
  }

  bool HasAudio() const override { return true; }
  const char* BackendName() const override { return "sdl"; }

  // Starts opening the display on the backend's thread; WaitOpened() tells how it went.
  void StartOpening()
  {
    fOpenedResult = fOpened.get_future();
    fThread = std::thread([this] { Run(fOpened); });
  }

  bool WaitOpened(std::string* error)
  {
    const std::string failure = fOpenedResult.get();
    if (!failure.empty()) {
      fThread.join();
      if (error)
        *error = failure;
      return false;
    }
    return true;
  }

protected:
  void Wake() override
  {
    const uint32 type = fWakeEvent.load();
    if (type == 0 || fWakePending.exchange(true))
      return;
    if (fWakeFd >= 0) {
      const uint64_t one = 1;
      [[maybe_unused]] const ssize_t written = write(fWakeFd, &one, sizeof one);
      return;
    }
    SDL_Event event{};
    event.type = type;
    SDL_PushEvent(&event);
  }

  void Shutdown() override
  {
    fStop.store(true);
    fWakePending.store(false);
    Wake();
    if (fThread.joinable() && fThread.get_id() != std::this_thread::get_id())
      fThread.join();
  }

private:
  void Run(std::promise<std::string>& opened)
  {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // Frames are drawn by the CPU; copied straight into the window they are on screen at once.
    // Without this SDL would route them through an OpenGL texture, which on a machine without
    // a GPU means a software GL library: a hundred megabytes, thirty threads, slower frames.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      opened.set_value(std::string("SDL: ") + SDL_GetError());
      return;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    // When SDL reaches no screen (an X server that is restarting or not there, no Wayland
    // socket), it falls back to a driver that draws into memory. The till would then run unseen
    // and hold the database, and nothing would start it again: that is no display. Only when
    // such a driver is asked for by name (SDL_VIDEODRIVER) is it taken.
    if (!ShowsOnAScreen(driver) && !SDL_getenv("SDL_VIDEODRIVER")) {
      opened.set_value(std::string("no screen could be reached (SDL offered only its \"") + (driver ? driver : "") +
                       "\" driver)");
      SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
      return;
    }
    // SDL 2 draws into a Wayland window only through a renderer: its Wayland driver has no
    // window surface of its own, and without the texture route the window stays empty.
    if (driver && std::strcmp(driver, "wayland") == 0)
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "1");
    // On X11, SDL waits up to a tenth of a second after asking for full screen, for a window
    // manager to move or resize the window; one that is already the size of the screen is never
    // moved, so it always waits. The window therefore opens borderless at the size of the screen
    // and turns full-screen after its first frame (see SwitchToFullScreen).
    fFullScreenLater = driver && std::strcmp(driver, "x11") == 0;
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0)
      mode.w = 1024, mode.h = 768;
    const uint32 fullScreen = fFullScreenLater ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP;
    fWindow = SDL_CreateWindow("Ladora", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, mode.w, mode.h,
                               fullScreen | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN);
    if (!fWindow) {
      opened.set_value(std::string("SDL window: ") + SDL_GetError());
      SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
      return;
    }
    int width = 0, height = 0;
    SDL_GetWindowSize(fWindow, &width, &height);
    ResizeScreen(width, height);
    // On X11 the thread waits on the X connection and an eventfd of its own, which Wake()
    // writes: SDL's own wake-up from another thread is a message through the X server, one more
    // round trip (and, on a busy machine, one more wait for the server's turn) before a frame.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(fWindow, &info) && info.subsystem == SDL_SYSWM_X11) {
      fXConnection = ConnectionNumber(info.info.x11.display);
      fWakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
      EndAtOnceWhenTheXServerIsLost();
    }
    fWakeEvent.store(SDL_RegisterEvents(1));
    SDL_StartTextInput();
    fCursorShown = !IsCursorHidden();
    SDL_ShowCursor(fCursorShown ? SDL_ENABLE : SDL_DISABLE);
    opened.set_value(std::string());

    while (!fStop.load()) {
      SDL_Event event;
      // Idle, the thread sleeps until an event comes: Wake() pushes one for new frames and
      // for stopping. A key press waiting for its text needs a time-out, and so does a window
      // that is to turn full-screen once the screen has been still for a moment.
      const bool fullScreenDue = fFullScreenLater && HasComposedContent();
      const int timeout = fInput.HasPending() ? 5 : fullScreenDue ? kFullScreenQuiet : -1;
      bool woken = false;
      if (fWakeFd >= 0) {
        const Waking waking = WaitOnX11(timeout);
        woken = waking != Waking::kTimedOut;
        // Woken for a frame alone, the thread shows it first: SDL reads the connection again
        // (a system call or more) before this thread next sleeps anyway.
        if (waking == Waking::kFrame)
          Present(ComposeToShow());
        else
          while (SDL_PollEvent(&event))
            Handle(event);
      } else if (SDL_WaitEventTimeout(&event, timeout)) {
        woken = true;
        Handle(event);
        while (SDL_PollEvent(&event))
          Handle(event);
      }
      for (const BMessage& message : fInput.Flush(system_time(), kTextWait))
        DeliverKey(message);
      const bool shown = !IsCursorHidden();
      if (shown != fCursorShown) {
        fCursorShown = shown;
        SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
      }
      Present(ComposeToShow());
      if (fullScreenDue && !woken && !fInput.HasPending())
        SwitchToFullScreen();
    }
    fWakeEvent.store(0);
    SDL_StopTextInput();
    SDL_DestroyWindow(fWindow);
    fWindow = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }

  // Why WaitOnX11 returned: the time ran out, Wake() alone was called, or input may be there.
  enum class Waking { kTimedOut, kFrame, kInput };

  // Sleeps until the X server sends something, Wake() is called or `timeout` ms pass (-1:
  // none). SDL reads the connection only on this thread, so once it has read everything there
  // is, the connection's socket shows whatever comes next.
  Waking WaitOnX11(int timeout)
  {
    SDL_PumpEvents();
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
      return Waking::kInput;
    pollfd fds[2] = {{fXConnection, POLLIN, 0}, {fWakeFd, POLLIN, 0}};
    const int ready = poll(fds, 2, timeout);
    if (fds[1].revents & POLLIN) {
      uint64_t count = 0;
      [[maybe_unused]] const ssize_t got = read(fWakeFd, &count, sizeof count);
      fWakePending.store(false);
    }
    if (ready == 0)
      return Waking::kTimedOut;
    // Interrupted, or the connection readable (or broken: SDL's read then finds out).
    return fds[0].revents != 0 || ready < 0 ? Waking::kInput : Waking::kFrame;
  }

  void Handle(const SDL_Event& event)
  {
    if (event.type == fWakeEvent.load()) {
      fWakePending.store(false);
      return;
    }
    if (const std::optional<BackendInput> input = InputFor(event)) {
      const std::vector<BMessage> messages = fInput.Translate(*input, system_time());
      SetModifiers(fInput.Modifiers());
      for (const BMessage& message : messages)
        Deliver(message);
      return;
    }
    switch (event.type) {
      case SDL_QUIT:
        DeliverCloseRequest();
        break;
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            DeliverCloseRequest();
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED: {
            int width = 0, height = 0;
            SDL_GetWindowSize(fWindow, &width, &height);
            ResizeScreen(width, height);
            fSendAll = true;
            break;
          }
          case SDL_WINDOWEVENT_EXPOSED:
            // The window's contents are lost, though the window surface still holds them.
            fSendAll = true;
            DirtyAll();
            break;
          // The till's screen hidden (another desktop, minimised) or shown again.
          case SDL_WINDOWEVENT_HIDDEN:
          case SDL_WINDOWEVENT_MINIMIZED:
            DeliverWorkspaceActivated(false);
            break;
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_RESTORED:
            DeliverWorkspaceActivated(true);
            break;
          default:
            break;
        }
        break;
      default:
        break;
    }
  }

  // Routes one message of the translator: pointer messages by where the pointer is, keys to
  // the active window.
  void Deliver(const BMessage& message)
  {
    BPoint where;
    message.FindPoint("screen_where", &where);
    switch (message.what) {
      case B_MOUSE_DOWN:
      case B_MOUSE_UP:
      case B_MOUSE_MOVED:
        DeliverMouse(message.what, where, message.GetInt32("clicks", 0), message.GetInt32("buttons", 0),
                     uint32(message.GetInt32("modifiers", 0)));
        break;
      case B_MOUSE_WHEEL_CHANGED: {
        float notches = 0;
        message.FindFloat("be:wheel_delta_y", &notches);
        DeliverWheel(where, notches);
        break;
      }
      default:
        DeliverKey(message);
        break;
    }
  }

  // Full screen once a first real frame has been shown and the screen has been still for
  // kFullScreenQuiet: SDL's wait for a window manager (see Run) then delays neither that frame
  // nor the keys of the first scan.
  void SwitchToFullScreen()
  {
    fFullScreenLater = false;
    SDL_SetWindowFullscreen(fWindow, SDL_WINDOW_FULLSCREEN_DESKTOP);
    // The window may have been given a new surface, whose pixels are not what was shown.
    fSendAll = true;
    DirtyAll();
  }

  // Copies the composed rectangles into the window surface and shows what changed in them.
  void Present(const std::vector<BRect>& areas)
  {
    if (areas.empty())
      return;
    SDL_Surface* surface = SDL_GetWindowSurface(fWindow);
    if (!surface)
      return;
    if (surface != fSurface || surface->pixels != fSurfacePixels) {
      fSurface = surface;
      fSurfacePixels = surface->pixels;
      fSendAll = true;
    }
    fShownRects.clear();
    {
      std::lock_guard lock(ScreenLock());
      const std::vector<uint32>& screen = ScreenPixelsLocked();
      const int32 width = Width();
      const int32 height = int32(screen.size() / size_t(std::max(1, width)));
      const int32 maxX = std::min(width, surface->w) - 1;
      const int32 maxY = std::min(height, surface->h) - 1;
      if (maxX < 0 || maxY < 0)
        return;
      if (SDL_MUSTLOCK(surface))
        SDL_LockSurface(surface);
      // The surface's own format, or the same but for the unused alpha byte: rows copy as they
      // are, and the surface still holds what was last sent, so only what differs is sent.
      const uint32 format = surface->format->format;
      const bool sameLayout = format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888;
      const int bpp = surface->format->BytesPerPixel;
      for (const BRect& area : areas) {
        const int32 left = std::clamp(int32(area.left), 0, maxX);
        const int32 top = std::clamp(int32(area.top), 0, maxY);
        const int32 right = std::clamp(int32(area.right), left, maxX);
        const int32 bottom = std::clamp(int32(area.bottom), top, maxY);
        if (sameLayout) {
          for (const PixelRect& band : CopyChangedRows(screen.data(), width, static_cast<uint32*>(surface->pixels),
                                                       surface->pitch / 4, PixelRect{left, top, right, bottom},
                                                       fSendAll))
            fShownRects.push_back(SDL_Rect{band.left, band.top, band.Width(), band.Height()});
          continue;
        }
        SDL_ConvertPixels(right - left + 1, bottom - top + 1, SDL_PIXELFORMAT_ARGB8888,
                          screen.data() + size_t(top) * size_t(width) + size_t(left), width * 4, format,
                          static_cast<uint8*>(surface->pixels) + top * surface->pitch + left * bpp, surface->pitch);
        fShownRects.push_back(SDL_Rect{left, top, right - left + 1, bottom - top + 1});
      }
      if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
    }
    fSendAll = false;
    if (!fShownRects.empty())
      SDL_UpdateWindowSurfaceRects(fWindow, fShownRects.data(), int(fShownRects.size()));
  }

  SDL_Window* fWindow = nullptr;
  std::promise<std::string> fOpened;  // set once by the thread: empty, or why it failed
  std::future<std::string> fOpenedResult;
  std::thread fThread;
  std::atomic<bool> fStop{false};
  std::atomic<uint32> fWakeEvent{0};
  std::atomic<bool> fWakePending{false};
  // X11: the server connection and the eventfd Wake() writes (set before fWakeEvent, -1 else).
  int fXConnection = -1;
  int fWakeFd = -1;
  InputTranslator fInput;
  bool fCursorShown = true;
  std::vector<SDL_Rect> fShownRects;
  // The surface last drawn into, and whether its pixels may differ from what the window shows
  // (new surface, exposed window): then every composed pixel is sent.
  SDL_Surface* fSurface = nullptr;
  void* fSurfacePixels = nullptr;
  bool fSendAll = true;
  bool fFullScreenLater = false;  // the window is to turn full-screen after its first frame
};

}  // namespace

DisplayOpeningSDL::DisplayOpeningSDL() : fDisplay(std::make_shared<SDLBackend>())
{
  static_cast<SDLBackend&>(*fDisplay).StartOpening();
}

DisplayOpeningSDL::~DisplayOpeningSDL()
{
  // Never waited for: the thread is left to finish opening, and the display is closed again
  // when the last reference goes.
  if (!fAnswered)
    static_cast<SDLBackend&>(*fDisplay).WaitOpened(nullptr);
}

bool DisplayOpeningSDL::Wait(std::string* error)
{
  if (!fAnswered) {
    fAnswered = true;
    fOpen = static_cast<SDLBackend&>(*fDisplay).WaitOpened(&fError);
    if (fOpen)
      Display::Install(fDisplay);
  }
  if (!fOpen && error)
    *error = fError;
  return fOpen;
}

bool OpenDisplaySDL(std::string* error)
{
  DisplayOpeningSDL opening;
  return opening.Wait(error);
}

void OpenDisplayOrExit()
{
  std::string error;
  if (OpenDisplaySDL(&error))
    return;
  std::fprintf(stderr, "Cannot open the display: %s\n", error.c_str());
  std::exit(EXIT_FAILURE);
}

}  // namespace kit
