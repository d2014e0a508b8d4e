#include <SDL2/SDL.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <thread>
#include <vector>

#include "kit/app/AppDefs.h"
#include "kit/display/Display.h"
#include "kit/display/KeyMap.h"
#include "kit/kernel/OS.h"

namespace kit {
namespace {

// A key press waits this long for its text before it counts as a key without text.
constexpr bigtime_t kTextWait = 20000;

// A keyboard event of SDL's in the kit's terms.
KeyInput InputFor(const SDL_Event& event)
{
  KeyInput key;
  if (event.type == SDL_TEXTINPUT) {
    key.kind = KeyInput::Kind::Text;
    key.text = event.text.text;
    return key;
  }
  const SDL_Keysym& sym = event.key.keysym;
  key.kind = event.type == SDL_KEYDOWN ? KeyInput::Kind::Down : KeyInput::Kind::Up;
  key.rawKey = RawKeyForScancode(sym.scancode);
  key.character = sym.sym >= 32 && sym.sym < 127 ? int32(sym.sym) : 0;
  key.modifiers = ModifiersFromSDL(sym.mod);
  key.repeat = event.key.repeat != 0;
  return key;
}

// The platform's buttons for SDL's button state mask.
int32 ButtonsFor(uint32 state)
{
  int32 buttons = 0;
  if (state & SDL_BUTTON_LMASK)
    buttons |= B_PRIMARY_MOUSE_BUTTON;
  if (state & SDL_BUTTON_RMASK)
    buttons |= B_SECONDARY_MOUSE_BUTTON;
  if (state & SDL_BUTTON_MMASK)
    buttons |= B_TERTIARY_MOUSE_BUTTON;
  return buttons;
}

// One borderless full-screen SDL window is the screen. SDL video and events belong to the
// thread that opened them, so that thread does everything SDL: events in, frames out.
class SDLBackend : public Display {
public:
  SDLBackend() : Display(0, 0) {}
  ~SDLBackend() override { Shutdown(); }

  bool HasAudio() const override { return true; }
  const char* BackendName() const override { return "sdl"; }

  bool Open(std::string* error)
  {
    std::promise<std::string> opened;
    std::future<std::string> result = opened.get_future();
    fThread = std::thread([this, &opened] { Run(opened); });
    const std::string failure = result.get();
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
    // SDL 2 draws into a Wayland window only through a renderer: its Wayland driver has no
    // window surface of its own, and without the texture route the window stays empty.
    if (const char* driver = SDL_GetCurrentVideoDriver(); driver && std::strcmp(driver, "wayland") == 0)
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "1");
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0)
      mode.w = 1024, mode.h = 768;
    fWindow = SDL_CreateWindow("Ladora", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, mode.w, mode.h,
                               SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN);
    if (!fWindow) {
      opened.set_value(std::string("SDL window: ") + SDL_GetError());
      SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
      return;
    }
    int width = 0, height = 0;
    SDL_GetWindowSize(fWindow, &width, &height);
    ResizeScreen(width, height);
    fWakeEvent.store(SDL_RegisterEvents(1));
    SDL_StartTextInput();
    fCursorShown = !IsCursorHidden();
    SDL_ShowCursor(fCursorShown ? SDL_ENABLE : SDL_DISABLE);
    opened.set_value(std::string());

    while (!fStop.load()) {
      SDL_Event event;
      // Idle, the thread sleeps until an event comes: Wake() pushes one for new frames and
      // for stopping. Only a key press waiting for its text needs a time-out.
      const int timeout = fPairer.HasPending() ? 5 : -1;
      if (SDL_WaitEventTimeout(&event, timeout)) {
        Handle(event);
        while (SDL_PollEvent(&event))
          Handle(event);
      }
      for (const BMessage& message : fPairer.Flush(system_time(), kTextWait))
        DeliverKey(message);
      const bool shown = !IsCursorHidden();
      if (shown != fCursorShown) {
        fCursorShown = shown;
        SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
      }
      Present(Compose());
    }
    fWakeEvent.store(0);
    SDL_StopTextInput();
    SDL_DestroyWindow(fWindow);
    fWindow = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }

  void Handle(const SDL_Event& event)
  {
    if (event.type == fWakeEvent.load()) {
      fWakePending.store(false);
      return;
    }
    switch (event.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP:
      case SDL_TEXTINPUT:
        if (event.type != SDL_TEXTINPUT)
          SetModifiers(ModifiersFromSDL(event.key.keysym.mod));
        for (const BMessage& message : fPairer.Feed(InputFor(event), system_time()))
          DeliverKey(message);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        // The buttons held once this press or release is done, as the platform reports them.
        const uint32 mask = SDL_BUTTON(event.button.button);
        fButtonState = event.type == SDL_MOUSEBUTTONDOWN ? fButtonState | mask : fButtonState & ~mask;
        DeliverMouse(event.type == SDL_MOUSEBUTTONDOWN ? B_MOUSE_DOWN : B_MOUSE_UP,
                     BPoint(float(event.button.x), float(event.button.y)), std::clamp(int32(event.button.clicks), 1, 2),
                     ButtonsFor(fButtonState), Modifiers());
        break;
      }
      case SDL_MOUSEMOTION:
        fButtonState = event.motion.state;
        DeliverMouse(B_MOUSE_MOVED, BPoint(float(event.motion.x), float(event.motion.y)), 0, ButtonsFor(fButtonState),
                     Modifiers());
        break;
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
            break;
          }
          case SDL_WINDOWEVENT_EXPOSED:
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

  // Copies the composed rectangles into the window surface and shows just those.
  void Present(const std::vector<BRect>& areas)
  {
    if (areas.empty())
      return;
    SDL_Surface* surface = SDL_GetWindowSurface(fWindow);
    if (!surface)
      return;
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
      const int bpp = surface->format->BytesPerPixel;
      for (const BRect& area : areas) {
        const int32 left = std::clamp(int32(area.left), 0, maxX);
        const int32 top = std::clamp(int32(area.top), 0, maxY);
        const int32 right = std::clamp(int32(area.right), left, maxX);
        const int32 bottom = std::clamp(int32(area.bottom), top, maxY);
        SDL_ConvertPixels(right - left + 1, bottom - top + 1, SDL_PIXELFORMAT_ARGB8888,
                          screen.data() + size_t(top) * size_t(width) + size_t(left), width * 4,
                          surface->format->format,
                          static_cast<uint8*>(surface->pixels) + top * surface->pitch + left * bpp, surface->pitch);
        fShownRects.push_back(SDL_Rect{left, top, right - left + 1, bottom - top + 1});
      }
      if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
    }
    SDL_UpdateWindowSurfaceRects(fWindow, fShownRects.data(), int(fShownRects.size()));
  }

  SDL_Window* fWindow = nullptr;
  std::thread fThread;
  std::atomic<bool> fStop{false};
  std::atomic<uint32> fWakeEvent{0};
  std::atomic<bool> fWakePending{false};
  KeyPairer fPairer;
  bool fCursorShown = true;
  uint32 fButtonState = 0;  // SDL's mask of the buttons held
  std::vector<SDL_Rect> fShownRects;
};

}  // namespace

bool OpenSDLDisplay(std::string* error)
{
  auto display = std::make_shared<SDLBackend>();
  if (!display->Open(error))
    return false;
  Display::Install(display);
  return true;
}

void OpenDisplayOrExit()
{
  std::string error;
  if (OpenSDLDisplay(&error))
    return;
  std::fprintf(stderr, "Cannot open the display: %s\n", error.c_str());
  std::exit(EXIT_FAILURE);
}

void CloseDisplay()
{
  Display::Uninstall();
}

}  // namespace kit
