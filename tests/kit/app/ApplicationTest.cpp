// Tests of the application object: its loop, closing every window on quitting, its info and cursor.

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "kit/app/Application.h"
#include "kit/app/Message.h"
#include "kit/app/Messenger.h"
#include "kit/kernel/OS.h"
#include "kit/storage/Path.h"
#include "tests/support/Watchdog.h"

namespace {

using namespace std::chrono_literals;

class TestApp : public BApplication {
public:
  TestApp() : BApplication("application/x-vnd.Be-INDEXSERVER") {}
  void MessageReceived(BMessage* message) override
  {
    received.push_back(message->what);
    // Consent comes back through the queue itself, so a refused and an accepted quit request can
    // both be posted before Run() and still be told apart.
    if (message->what == FourCC("&alw"))
      allowQuit = true;
    BApplication::MessageReceived(message);
  }
  bool QuitRequested() override
  {
    quitAsked++;
    return allowQuit;
  }
  void ReadyToRun() override { readyInThread = find_thread(nullptr); }

  std::vector<uint32> received;
  int quitAsked = 0;
  bool allowQuit = true;
  // Starts at -1 so that a hook that never ran cannot match the calling thread's id.
  thread_id readyInThread = -1;
};

// A window as far as the application sees it: a looper that registers itself.
class FakeWindow : public BLooper {
public:
  FakeWindow(std::atomic<int>* destroyed, std::atomic<int>* asked) : BLooper("window"), fDestroyed(destroyed), fAsked(asked)
  {
    be_app->RegisterWindow(this);
  }
  ~FakeWindow() override
  {
    // The window leaves the application's list before the counter goes up, so a full count means
    // that the counted windows have unregistered too.
    be_app->UnregisterWindow(this);
    (*fDestroyed)++;
  }
  bool QuitRequested() override
  {
    (*fAsked)++;
    return true;
  }

private:
  std::atomic<int>* fDestroyed;
  std::atomic<int>* fAsked;
};

TEST(BApplicationTest, RunsInTheCallingThreadUntilAQuitRequestIsAccepted)
{
  Watchdog watchdog(10s, "application loop");
  {
    TestApp app;
    EXPECT_EQ(be_app, &app);
    app.allowQuit = false;
    app.PostMessage(FourCC("&one"));
    app.PostMessage(B_QUIT_REQUESTED);  // refused
    app.PostMessage(FourCC("&two"));
    app.PostMessage(FourCC("&alw"));  // lets the next one through
    app.PostMessage(B_QUIT_REQUESTED);
    // Queued behind the accepted quit request, so it must not turn up in received.
    app.PostMessage(FourCC("&nev"));
    thread_id self = find_thread(nullptr);
    EXPECT_EQ(app.Run(), self);
    EXPECT_EQ(app.readyInThread, self);
    // Quit requests are counted in quitAsked and do not appear here: one refused and one accepted
    // make 2.
    EXPECT_EQ(app.received, (std::vector<uint32>{FourCC("&one"), FourCC("&two"), FourCC("&alw")}));
    EXPECT_EQ(app.quitAsked, 2);
    BMessage late(FourCC("&lat")), reply;
    EXPECT_EQ(BMessenger(&app).SendMessage(&late, &reply), B_BAD_PORT_ID) << "the loop has ended";
  }
  EXPECT_EQ(be_app, nullptr);
}

TEST(BApplicationTest, QuittingClosesEveryWindowWithoutAskingIt)
{
  Watchdog watchdog(10s, "closing windows");
  std::atomic<int> destroyed{0}, asked{0};
  TestApp app;
  auto* first = new FakeWindow(&destroyed, &asked);
  auto* second = new FakeWindow(&destroyed, &asked);
  new FakeWindow(&destroyed, &asked);  // never shown: its loop never ran
  first->Run();
  second->Run();
  // Gives the first window a backlog, so closing it has to cope with messages that may still be
  // queued.
  for (int i = 0; i < 100; i++)
    first->PostMessage(FourCC("&wrk"));
  EXPECT_EQ(app.CountWindows(), 3);
  EXPECT_EQ(app.WindowAt(0), first);
  // Three windows take the indexes 0 to 2, so 3 is the first one past the end and gives null.
  EXPECT_EQ(app.WindowAt(3), nullptr);
  app.PostMessage(B_QUIT_REQUESTED);
  app.Run();
  EXPECT_EQ(destroyed, 3);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(app.CountWindows(), 0);
}

// A window that is not running yet may still be in the making on a running window's thread
// (an alert built while the application quits): it is closed only after the running ones, whose
// threads have ended by then, never deleted under its maker's hands.
class OrderedWindow : public FakeWindow {
public:
  OrderedWindow(std::atomic<int>* destroyed, std::atomic<int>* asked, std::vector<int>* order, int name)
    : FakeWindow(destroyed, asked), fOrder(order), fName(name)
  {
  }
  ~OrderedWindow() override { fOrder->push_back(fName); }

private:
  std::vector<int>* fOrder;
  int fName;
};

TEST(BApplicationTest, AWindowNotYetRunningIsClosedAfterTheRunningOnes)
{
  Watchdog watchdog(10s, "closing windows in order");
  std::atomic<int> destroyed{0}, asked{0};
  std::vector<int> order;  // each window is gone before the next is closed
  TestApp app;
  auto* running = new OrderedWindow(&destroyed, &asked, &order, 1);
  running->Run();
  new OrderedWindow(&destroyed, &asked, &order, 2);  // made after it, not shown yet
  auto* newest = new OrderedWindow(&destroyed, &asked, &order, 3);
  newest->Run();
  app.PostMessage(B_QUIT_REQUESTED);
  app.Run();
  EXPECT_EQ(order, (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(destroyed, 3);
}

// A window that waits for the application in a synchronous send while the application quits
// must not keep the application from closing it.
class WaitingWindow : public FakeWindow {
public:
  WaitingWindow(std::atomic<int>* destroyed, std::atomic<int>* asked, std::atomic<status_t>* result)
    : FakeWindow(destroyed, asked), fResult(result)
  {
  }
  void MessageReceived(BMessage* message) override
  {
    if (message->what != FourCC("&snd"))
      return BLooper::MessageReceived(message);
    BMessage request(FourCC("&spr")), reply;
    *fResult = BMessenger(be_app).SendMessage(&request, &reply);
  }

private:
  std::atomic<status_t>* fResult;
};

class QuittingApp : public TestApp {
public:
  void MessageReceived(BMessage* message) override
  {
    // Everything else goes to the recorder, so a handled &spr would show up in received and fail
    // the test.
    if (message->what != FourCC("&wai"))
      return TestApp::MessageReceived(message);
    // Quit once the window's synchronous request is queued behind this message.
    while (CountQueuedMessages() == 0)
      snooze(1000);
    // Called with &spr still queued, so the loop ends while the window is blocked on a reply that
    // no handler will send.
    Quit();
  }
};

TEST(BApplicationTest, AWindowWaitingForTheApplicationIsWokenAndClosed)
{
  Watchdog watchdog(10s, "window waiting for the application");
  std::atomic<int> destroyed{0}, asked{0};
  // Starts as B_OK, so the B_BAD_PORT_ID expected later must have come from the send.
  std::atomic<status_t> result{B_OK};
  QuittingApp app;
  auto* window = new WaitingWindow(&destroyed, &asked, &result);
  // Posted before the window runs, so it is ahead of &spr in the queue and its handler can wait
  // for that request.
  app.PostMessage(FourCC("&wai"));
  window->Run();
  window->PostMessage(FourCC("&snd"));
  app.Run();
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(result, B_BAD_PORT_ID);
  EXPECT_TRUE(app.received.empty()) << "the request was never handled";
}

TEST(BApplicationTest, GetAppInfoNamesTheProgramFile)
{
  TestApp app;
  app_info info;
  ASSERT_EQ(app.GetAppInfo(&info), B_OK);
  char exe[4096] = {};
  // readlink() does not terminate its result; the zeroed buffer and the byte held back keep exe a
  // proper string.
  ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
  EXPECT_EQ(info.ref.path, exe);
  BPath path(&info.ref);
  ASSERT_EQ(path.InitCheck(), B_OK);
  EXPECT_STREQ(path.Path(), exe);
  EXPECT_STREQ(path.Leaf(), info.ref.Name());
  EXPECT_STREQ(info.signature, "application/x-vnd.Be-INDEXSERVER");
  EXPECT_STREQ(app.Signature(), "application/x-vnd.Be-INDEXSERVER");
}

TEST(BApplicationTest, TheCursorStateReachesTheHookWhenSetAndOnEveryChange)
{
  std::vector<bool> seen;
  {
    TestApp app;
    BApplication::SetCursorHook([&](bool hidden) { seen.push_back(hidden); });
    app.HideCursor();
    EXPECT_TRUE(app.IsCursorHidden());
    app.ShowCursor();
    app.HideCursor();
    BApplication::SetCursorHook({});
    app.ShowCursor();  // no hook: only remembered
    app.HideCursor();
    BApplication::SetCursorHook([&](bool hidden) { seen.push_back(hidden); });
    BApplication::SetCursorHook({});
  }
  // In order: false when the hook is set with the cursor visible, then true, false, true for hide,
  // show, hide. The show and hide without a hook add nothing, and setting the hook again reports
  // the remembered true.
  EXPECT_EQ(seen, (std::vector<bool>{false, true, false, true, true}));
}

}  // namespace
