// BApplication's loop, its list of windows and closing them, newest first, when the loop ends.

#include "kit/app/Application.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

#include "kit/app/Message.h"
#include "kit/app/MessagePort.h"
#include "kit/kernel/OS.h"

BApplication* be_app = nullptr;

namespace {

std::mutex gCursorMutex;
std::function<void(bool)> gCursorHook;

void CallCursorHook(bool hidden)
{
  std::function<void(bool)> hook;
  {
    std::lock_guard<std::mutex> lock(gCursorMutex);
    hook = gCursorHook;
  }
  if (hook)
    hook(hidden);
}

}  // namespace

// The port is kept with each window: a window may be on its way out by itself while the
// application closes the others, and only its port tells that safely.
struct BApplication::Windows {
  struct Entry {
    BLooper* window;
    std::weak_ptr<MessagePort> port;
  };
  bool Holds(const BLooper* window) const
  {
    return std::any_of(entries.begin(), entries.end(), [&](const Entry& e) { return e.window == window; });
  }

  // The newest window whose loop runs (or that is already on its way out). A window whose loop
  // has not started may still be in the making on another window's thread, which goes on using
  // it until it shows it; it is closed only once no running window is left, so its maker has
  // ended by then.
  Entry NextToClose() const
  {
    for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
      std::shared_ptr<MessagePort> port = e->port.lock();
      if (!port || port->IsClosed() || port->Thread() >= 0)
        return *e;
    }
    return entries.back();
  }

  mutable std::mutex mutex;
  std::condition_variable unregistered;
  std::vector<Entry> entries;
};

BApplication::BApplication(const char* signature) : BLooper("application"), fWindows(std::make_unique<Windows>())
{
  if (signature)
    std::strncpy(fSignature, signature, sizeof fSignature - 1);
  be_app = this;
}

BApplication::~BApplication()
{
  if (be_app == this)
    be_app = nullptr;
}

thread_id BApplication::Run()
{
  thread_id thread = find_thread(nullptr);
  std::shared_ptr<MessagePort> port = Port();
  port->SetThread(thread);
  port->ClearStop();
  Lock();
  ReadyToRun();
  Unlock();
  RunLoop();
  // Closed before the windows: a window waiting in a synchronous send to the application wakes
  // with an error instead of keeping its thread, and so the close below, waiting for ever.
  port->Close();
  CloseWindows();
  port->SetThread(-1);
  return thread;
}

// Newest first. A window whose thread waits in BAlert::Go() holds its own lock until that
// alert is answered; the alert came after it, so closing it first (Go() then returns −1) lets
// the waiting window's handler return, and the window can then be locked and closed too.
void BApplication::CloseWindows()
{
  // Set before the first window is chosen: an alert that starts after this sees it in Go() and
  // closes itself, and one that started before is running by the time a window is chosen, so
  // it is chosen first. Either way no window's thread waits in Go() for an answer while this
  // thread waits for that window's lock.
  fClosingWindows = true;
  struct Closed {
    std::atomic<bool>& flag;
    ~Closed() { flag = false; }
  } closed{fClosingWindows};
  for (;;) {
    Windows::Entry entry;
    {
      std::lock_guard<std::mutex> lock(fWindows->mutex);
      if (fWindows->entries.empty())
        return;
      entry = fWindows->NextToClose();
    }
    std::shared_ptr<MessagePort> port = entry.port.lock();
    bool open = false;
    if (port) {
      port->Lock();
      open = !port->IsClosed();
      if (open) {
        entry.window->Quit();  // releases the lock and waits until the window is gone
      } else {
        port->Unlock();
        // On its way out by itself: its destructor still reads be_app to unregister, so the
        // application waits for it. Its thread ends once it is deleted; a window that ended
        // without being deleted is not waited for.
        std::unique_lock<std::mutex> lock(fWindows->mutex);
        while (fWindows->Holds(entry.window) && port->Thread() >= 0)
          fWindows->unregistered.wait_for(lock, std::chrono::milliseconds(10));
      }
    }
    // The window usually unregisters itself on its way out; make sure it is gone either way.
    std::lock_guard<std::mutex> lock(fWindows->mutex);
    auto& entries = fWindows->entries;
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const Windows::Entry& e) { return e.window == entry.window; }),
                  entries.end());
  }
}

void BApplication::Quit()
{
  StopLoop();
}

bool BApplication::QuitRequested()
{
  return true;
}

void BApplication::MessageReceived(BMessage* message)
{
  BLooper::MessageReceived(message);
}

status_t BApplication::GetAppInfo(app_info* info) const
{
  if (info == nullptr)
    return B_BAD_VALUE;
  std::vector<char> path(B_PATH_NAME_LENGTH);
  ssize_t length;
  while ((length = readlink("/proc/self/exe", path.data(), path.size())) == static_cast<ssize_t>(path.size()))
    path.resize(path.size() * 2);
  if (length < 0)
    return B_ENTRY_NOT_FOUND;
  info->ref = entry_ref(std::string(path.data(), static_cast<size_t>(length)).c_str());
  info->thread = Port()->Thread();
  std::memcpy(info->signature, fSignature, sizeof info->signature);
  return B_OK;
}

void BApplication::HideCursor()
{
  fCursorHidden = true;
  CallCursorHook(true);
}

void BApplication::ShowCursor()
{
  fCursorHidden = false;
  CallCursorHook(false);
}

void BApplication::SetCursorHook(std::function<void(bool hidden)> hook)
{
  {
    std::lock_guard<std::mutex> lock(gCursorMutex);
    gCursorHook = hook;
  }
  if (hook)
    hook(be_app ? be_app->IsCursorHidden() : false);
}

int32 BApplication::CountWindows() const
{
  std::lock_guard<std::mutex> lock(fWindows->mutex);
  return static_cast<int32>(fWindows->entries.size());
}

BLooper* BApplication::WindowAt(int32 index) const
{
  std::lock_guard<std::mutex> lock(fWindows->mutex);
  if (index < 0 || static_cast<size_t>(index) >= fWindows->entries.size())
    return nullptr;
  return fWindows->entries[static_cast<size_t>(index)].window;
}

void BApplication::RegisterWindow(BLooper* window)
{
  if (window == nullptr)
    return;
  std::lock_guard<std::mutex> lock(fWindows->mutex);
  for (const auto& entry : fWindows->entries)
    if (entry.window == window)
      return;
  fWindows->entries.push_back({window, window->Port()});
}

void BApplication::UnregisterWindow(BLooper* window)
{
  std::lock_guard<std::mutex> lock(fWindows->mutex);
  auto& entries = fWindows->entries;
  entries.erase(std::remove_if(entries.begin(), entries.end(), [&](const Windows::Entry& e) { return e.window == window; }),
                entries.end());
  fWindows->unregistered.notify_all();
}
