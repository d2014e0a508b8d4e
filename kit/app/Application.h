// BApplication: the process's one application object and its message loop.

#pragma once

#include <functional>

#include "kit/app/Looper.h"
#include "kit/storage/Entry.h"
#include "kit/support/SupportDefs.h"

class BApplication;

// The one application object of the process.
extern BApplication* be_app;

struct app_info {
  thread_id thread = -1;
  entry_ref ref;  // the program file, as the operating system reports it (/proc/self/exe)
  char signature[256] = {};
};

// The application object. Run() runs the message loop in the calling thread until a
// B_QUIT_REQUESTED is accepted; then every window still registered is closed, the newest
// first: locked and quit, without asking its QuitRequested().
class BApplication : public BLooper {
public:
  explicit BApplication(const char* signature);
  ~BApplication() override;

  // Returns once the loop has ended and the windows are closed. Messages that reach the
  // application after that are refused (synchronous senders get B_BAD_PORT_ID).
  thread_id Run() override;
  // Ends the loop after the current message; from any thread. The object is not deleted:
  // whoever created it does that after Run() returns.
  void Quit() override;
  bool QuitRequested() override;
  void MessageReceived(BMessage* message) override;
  // Called in the loop's thread before the first message.
  virtual void ReadyToRun() {}

  status_t GetAppInfo(app_info* info) const;
  const char* Signature() const { return fSignature; }

  // The state is remembered here and handed to the cursor hook (see SetCursorHook).
  void HideCursor();
  void ShowCursor();
  bool IsCursorHidden() const { return fCursorHidden; }

  // The display sets this once it exists; it is called at once with the present state
  // (true: hidden), then on every HideCursor/ShowCursor, in the calling thread. An empty
  // function removes the hook.
  static void SetCursorHook(std::function<void(bool hidden)> hook);

  // Windows register themselves so that quitting can close them.
  int32 CountWindows() const;
  BLooper* WindowAt(int32 index) const;
  // True from the moment the ended loop starts closing the windows until they are all gone. A
  // window's thread that would now wait for an answer (BAlert::Go) must not: the quit may be
  // waiting for that very thread.
  bool IsClosingWindows() const { return fClosingWindows.load(); }

  // --- kit internals ---
  // Thread-safe. A window unregisters itself before it is destroyed.
  void RegisterWindow(BLooper* window);
  void UnregisterWindow(BLooper* window);

private:
  void CloseWindows();

  char fSignature[256] = {};
  std::atomic<bool> fCursorHidden{false};
  std::atomic<bool> fClosingWindows{false};
  struct Windows;
  std::unique_ptr<Windows> fWindows;
};
