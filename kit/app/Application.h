#pragma once

#include "kit/app/Looper.h"
#include "kit/storage/Entry.h"
#include "kit/support/SupportDefs.h"

class BApplication;
class BWindow;

// The one application object of the process.
extern BApplication* be_app;

struct app_info {
  thread_id thread = -1;
  entry_ref ref;  // the program file, as the operating system reports it (/proc/self/exe)
  char signature[256] = {};
};

// The application object. Run() runs the message loop in the calling thread until a
// B_QUIT_REQUESTED is accepted; then every window still open is closed.
class BApplication : public BLooper {
public:
  explicit BApplication(const char* signature);
  ~BApplication() override;

  thread_id Run() override;
  void Quit() override;
  bool QuitRequested() override;
  void MessageReceived(BMessage* message) override;
  virtual void ReadyToRun() {}

  status_t GetAppInfo(app_info* info) const;
  const char* Signature() const { return fSignature; }

  // Passed on to the display once one exists; remembered until then.
  void HideCursor();
  void ShowCursor();
  bool IsCursorHidden() const { return fCursorHidden; }

  // Windows register themselves so that quitting can close them.
  int32 CountWindows() const;
  BWindow* WindowAt(int32 index) const;

  // --- kit internals ---
  void RegisterWindow(BWindow* window);
  void UnregisterWindow(BWindow* window);

private:
  char fSignature[256] = {};
  bool fCursorHidden = false;
  struct Windows;
  Windows* fWindows;
};
