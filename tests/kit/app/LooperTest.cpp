// Tests of the looper: order of handling, its lock, filters, handlers, and quitting from either thread.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "kit/app/Looper.h"
#include "kit/app/Message.h"
#include "kit/app/MessageFilter.h"
#include "kit/app/Messenger.h"
#include "kit/kernel/OS.h"
#include "tests/support/Timing.h"
#include "tests/support/Watchdog.h"

namespace {

using namespace std::chrono_literals;

// Set once, waited for with a limit.
class Latch {
public:
  // Notifies under the lock: a waiter may destroy the latch as soon as it wakes.
  void Open()
  {
    std::lock_guard<std::mutex> lock(fMutex);
    fOpen = true;
    fChanged.notify_all();
  }
  // Returns at once if the latch is already open, so it does not matter whether Open or Wait comes
  // first. False means the limit passed with the latch still closed.
  bool Wait(std::chrono::milliseconds limit = 10s)
  {
    std::unique_lock<std::mutex> lock(fMutex);
    return fChanged.wait_for(lock, limit, [this] { return fOpen; });
  }
  bool IsOpen()
  {
    std::lock_guard<std::mutex> lock(fMutex);
    return fOpen;
  }

private:
  std::mutex fMutex;
  std::condition_variable fChanged;
  bool fOpen = false;
};

// A looper that runs a function for each message and tells when it is destroyed.
class TestLooper : public BLooper {
public:
  using Handler = std::function<void(TestLooper*, BMessage*)>;
  // Both arguments may be null: without a handler every message goes to the base class, and
  // without a latch the destruction goes unreported.
  TestLooper(Handler handler, Latch* destroyed = nullptr)
    : BLooper("test looper"), fHandler(std::move(handler)), fDestroyed(destroyed)
  {
  }
  ~TestLooper() override
  {
    if (fDestroyed)
      fDestroyed->Open();
  }
  // Like a window: what it does not know (the quit request) goes to the base class.
  void MessageReceived(BMessage* message) override
  {
    if (fHandler && message->what != B_QUIT_REQUESTED)
      fHandler(this, message);
    else
      BLooper::MessageReceived(message);
  }
  bool QuitRequested() override { return allowQuit; }

  // Atomic because the test thread changes it while the loop thread may be reading it in
  // QuitRequested.
  std::atomic<bool> allowQuit{true};

private:
  Handler fHandler;
  Latch* fDestroyed;
};

// The loop thread deletes its looper on the way out; once the thread has ended (waiting for it
// returns at once when it already has), the looper with its base class is gone entirely. The
// latch alone opens in the subclass destructor, before the base class is done.
void WaitUntilGone(thread_id loopThread, Latch& destroyed)
{
  wait_for_thread(loopThread, nullptr);
  // No waiting here: the destructor ran on the loop thread, so the latch must already be open when
  // that thread has ended.
  EXPECT_TRUE(destroyed.IsOpen());
}

// Quits a running looper from the test thread and waits until it is gone.
void QuitAndWait(BLooper* looper)
{
  // Quit is called with the lock held, and there is no Unlock afterwards because the looper no
  // longer exists when Quit returns.
  looper->Lock();
  looper->Quit();
}

// Four threads send 5000 numbered messages each, and the handler notes sender and number of all
// 20000. Order is promised only within one sender, so the check keeps a separate counter for each
// and accepts any interleaving between them.
TEST(BLooperTest, HandlesMessagesOneAtATimeInItsOwnThreadInArrivalOrderPerSender)
{
  Watchdog watchdog(20s, "ordering");
  constexpr int kSenders = 4;
  constexpr int kPerSender = 5000;
  std::mutex mutex;
  std::condition_variable allThere;
  std::vector<std::pair<int32, int32>> seen;
  std::atomic<int> inside{0};
  std::atomic<bool> overlapped{false};
  std::atomic<bool> foreignThread{false};

  auto* looper = new TestLooper([&](TestLooper* self, BMessage* message) {
    // fetch_add returns the value before the addition, so anything but 0 means another call of the
    // handler has not finished yet.
    if (inside.fetch_add(1) != 0)
      overlapped = true;
    // The handler must run on the looper's own thread and with the looper locked; either one
    // missing sets the flag.
    if (find_thread(nullptr) != self->Thread() || !self->IsLocked())
      foreignThread = true;
    std::lock_guard<std::mutex> lock(mutex);
    seen.emplace_back(message->GetInt32("sender", -1), message->GetInt32("seq", -1));
    inside.fetch_sub(1);
    // Only the last message wakes the test thread, which waits for the full count.
    if (seen.size() == size_t(kSenders * kPerSender))
      allThere.notify_all();
  });
  looper->Run();

  std::vector<std::thread> senders;
  for (int s = 0; s < kSenders; s++) {
    senders.emplace_back([looper, s] {
      BMessenger messenger(looper);
      BMessage message(FourCC("&seq"));
      message.AddInt32("sender", s);
      message.AddInt32("seq", 0);
      for (int i = 0; i < kPerSender; i++) {
        // One message object serves for all sends: each send takes a copy, so changing the number
        // afterwards does not touch what is already queued.
        message.ReplaceInt32("seq", i);
        // Half through the looper, half through a messenger: both keep the order.
        status_t status = i % 2 ? looper->PostMessage(&message) : messenger.SendMessage(&message);
        // A failed ASSERT leaves only this lambda. The sender then stops early, the total is never
        // reached, and the wait below fails as well.
        ASSERT_EQ(status, B_OK);
      }
    });
  }
  for (auto& sender : senders)
    sender.join();
  {
    // The mutex also guards seen, which the loop thread is still filling. The 15 seconds lie below
    // the watchdog's 20, so a lost message shows up as a failed check first.
    std::unique_lock<std::mutex> lock(mutex);
    ASSERT_TRUE(allThere.wait_for(lock, 15s, [&] { return seen.size() == size_t(kSenders * kPerSender); }));
  }
  QuitAndWait(looper);

  // The number expected next from each sender. If sender 2 has delivered 0, 1 and 2, next[2] is 3;
  // a 4 arriving then means a loss or a swap, and a 2 means a duplicate.
  std::vector<int32> next(kSenders, 0);
  for (auto [sender, seq] : seen) {
    // Checked before sender is used as an index: a message without the field was noted as -1.
    ASSERT_GE(sender, 0);
    ASSERT_LT(sender, kSenders);
    ASSERT_EQ(seq, next[sender]) << "sender " << sender;
    next[sender]++;
  }
  EXPECT_FALSE(overlapped);
  EXPECT_FALSE(foreignThread);
}

// Start-up announces every product to the window in one go.
TEST(BLooperTest, CopesWithTensOfThousandsOfQueuedMessages)
{
  Watchdog watchdog(20s, "many messages");
  constexpr int32 kCount = 20000;
  Latch done;
  // The index the next message must carry; it goes up by one per message, whether or not that
  // message matched.
  std::atomic<int32> expected{0};
  std::atomic<bool> outOfOrder{false};
  int record = 0;
  auto* looper = new TestLooper([&](TestLooper*, BMessage* message) {
    void* product = nullptr;
    message->FindPointer("product", &product);
    // A missing index reads as -1 and a missing pointer stays null, so a lost field counts as a
    // mismatch too. Only the address of record is compared; nothing is read through it.
    if (message->GetInt32("index", -1) != expected.load() || product != &record)
      outOfOrder = true;
    // fetch_add gives the old value: the last message finds 19999, and 19999 + 1 equals kCount.
    if (expected.fetch_add(1) + 1 == kCount)
      done.Open();
  });
  BMessenger messenger(looper);
  bigtime_t start = system_time();
  // Taken before the first send, so the limit at the end covers queueing and handling together.
  // The wall clock times are only printed.
  const double cpuStart = ProcessCpuSeconds();
  // Queued before the loop runs, as the window's thread starts late.
  BMessage message(FourCC("&adp"));
  message.AddPointer("product", &record);
  message.AddInt32("index", 0);
  for (int32 i = 0; i < kCount; i++) {
    message.ReplaceInt32("index", i);
    ASSERT_EQ(messenger.SendMessage(&message), B_OK);
  }
  bigtime_t queued = system_time();
  // The count is exact only because the loop has not started: nothing has been taken from the
  // queue yet.
  EXPECT_EQ(looper->CountQueuedMessages(), kCount);
  looper->Run();
  ASSERT_TRUE(done.Wait(15s));
  bigtime_t handled = system_time();
  const double cpu = ProcessCpuSeconds() - cpuStart;
  QuitAndWait(looper);
  EXPECT_FALSE(outOfOrder);
  std::printf("queued %d messages in %lld us, handled in %lld us\n", kCount,
              static_cast<long long>(queued - start), static_cast<long long>(handled - queued));
  // Processor time, which a loaded machine does not stretch as it does the wall clock.
  EXPECT_LT(cpu, 5.0) << "far too slow for start-up";
}

// Two latches fix the order of events. The handler opens the first once it is inside a message and
// then stays there until the test opens the second; meanwhile another thread asks for the lock.
TEST(BLooperTest, LockFromAnotherThreadWaitsForTheCurrentMessage)
{
  Watchdog watchdog(10s, "lock waits");
  Latch handling, release;
  std::atomic<bool> handlerDone{false};
  auto* looper = new TestLooper([&](TestLooper*, BMessage*) {
    handling.Open();
    release.Wait();
    // Keeps the handler busy a little longer after its release, so that a lock granted too early
    // would find handlerDone still false.
    std::this_thread::sleep_for(10ms);
    handlerDone = true;
  });
  looper->Run();
  looper->PostMessage(FourCC("&blk"));
  // The second thread may start only when the handler is known to be running; otherwise it could
  // take the lock before the message is handled.
  ASSERT_TRUE(handling.Wait());

  std::atomic<bool> locked{false};
  std::atomic<bool> handlerWasDone{false};
  std::thread other([&] {
    looper->Lock();
    // Read while holding the lock, so it tells whether the handler had finished at the moment the
    // lock was granted. This does not depend on how long the sleep below lasts.
    handlerWasDone = handlerDone.load();
    locked = true;
    looper->Unlock();
  });
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(locked) << "got the lock while a message was being handled";
  release.Open();
  other.join();
  EXPECT_TRUE(locked);
  EXPECT_TRUE(handlerWasDone);
  QuitAndWait(looper);
}

// IsLocked answers for the calling thread, not for the looper as a whole: it is true here and
// false in a second thread at the same moment. Two Locks need two Unlocks, so after one the looper
// is still held.
TEST(BLooperTest, LockIsRecursiveAndOwnedByOneThread)
{
  Watchdog watchdog(5s, "recursive looper lock");
  auto* looper = new TestLooper(nullptr);
  EXPECT_FALSE(looper->IsLocked());
  ASSERT_TRUE(looper->Lock());
  ASSERT_TRUE(looper->Lock());
  EXPECT_TRUE(looper->IsLocked());
  // Starts as true so that the check passes only if the other thread really stored false. The
  // thread is joined in the same statement, which keeps the reference valid.
  bool lockedElsewhere = true;
  std::thread([&] { lockedElsewhere = looper->IsLocked(); }).join();
  EXPECT_FALSE(lockedElsewhere);
  looper->Unlock();
  EXPECT_TRUE(looper->IsLocked());
  looper->Quit();  // never ran: deleted at once, with the lock still held once
}

// Records which filter saw which message, in order.
class RecordingFilter : public BMessageFilter {
public:
  // Sees every message.
  RecordingFilter(std::vector<std::string>* log, std::string name, filter_result result,
                  std::function<void(BMessage*, BHandler**)> change = {})
    : BMessageFilter(B_ANY_DELIVERY, B_ANY_SOURCE), fLog(log), fName(std::move(name)), fResult(result),
      fChange(std::move(change))
  {
  }
  // Sees only messages with this code.
  RecordingFilter(uint32 what, std::vector<std::string>* log, std::string name, filter_result result)
    : BMessageFilter(B_ANY_DELIVERY, B_ANY_SOURCE, what), fLog(log), fName(std::move(name)), fResult(result)
  {
  }
  // The name is logged before the change is applied, so a filter that skips or redirects a message
  // still leaves its entry.
  filter_result Filter(BMessage* message, BHandler** target) override
  {
    fLog->push_back(fName);
    if (fChange)
      fChange(message, target);
    return fResult;
  }

private:
  std::vector<std::string>* fLog;
  std::string fName;
  filter_result fResult;
  std::function<void(BMessage*, BHandler**)> fChange;
};

// Logs its name and the message code, such as "view:" followed by the number. It does not call the
// base class, so a message ends here and is not passed up the handler chain.
class RecordingHandler : public BHandler {
public:
  RecordingHandler(std::vector<std::string>* log, std::string name) : BHandler(name.c_str()), fLog(log) {}
  void MessageReceived(BMessage* message) override
  {
    fLog->push_back(std::string(Name()) + ":" + std::to_string(message->what));
  }

private:
  std::vector<std::string>* fLog;
};

// The filters run in the looper's thread and are checked after it has quit, so the log needs
// no lock.
struct FilterCase {
  // Title of the case, shown by the watchdog and in failed checks.
  const char* what;
  std::function<void(BLooper*, std::vector<std::string>*)> install;
  uint32 posted;
  // The whole log in order: the name of each filter that ran, then the looper's entry if the
  // message got that far.
  std::vector<std::string> expected;
};

// Each case gets a fresh looper, installs its filters before the loop starts, sends one message
// and compares the complete log. A filter that ran without cause shows up just as one that is
// missing.
TEST(BLooperTest, CommonFiltersRunInOrderOnlyForTheirCodeAndStopAtASkip)
{
  const uint32 key = B_KEY_DOWN;
  const uint32 other = FourCC("&oth");
  const uint32 changed = FourCC("&esc");
  const std::string handled = "looper:";
  const FilterCase cases[] = {
    {"order of adding",
     [](BLooper* l, auto* log) {
       l->AddCommonFilter(new RecordingFilter(log, "first", B_DISPATCH_MESSAGE));
       l->AddCommonFilter(new RecordingFilter(log, "second", B_DISPATCH_MESSAGE));
     },
     key,
     {"first", "second", handled + std::to_string(key)}},
    {"a skip stops the chain and the handler",
     [](BLooper* l, auto* log) {
       // The log must end with "first": the skip keeps the message from the second filter as well
       // as from the looper.
       l->AddCommonFilter(new RecordingFilter(log, "first", B_SKIP_MESSAGE));
       l->AddCommonFilter(new RecordingFilter(log, "second", B_DISPATCH_MESSAGE));
     },
     key,
     {"first"}},
    {"a filter for one code leaves the others alone",
     [](BLooper* l, auto* log) {
       // Would skip whatever it sees, but the posted code is not B_KEY_DOWN, so it is passed over
       // and leaves no entry.
       l->AddCommonFilter(new RecordingFilter(B_KEY_DOWN, log, "keys only", B_SKIP_MESSAGE));
       l->AddCommonFilter(new RecordingFilter(log, "any", B_DISPATCH_MESSAGE));
     },
     other,
     {"any", handled + std::to_string(other)}},
    {"a change in place is seen by later filters and the handler",
     [changed](BLooper* l, auto* log) {
       l->AddCommonFilter(new RecordingFilter(log, "changer", B_DISPATCH_MESSAGE,
                                              [=](BMessage* m, BHandler**) {
                                                // The code has to be compared anew before each
                                                // filter. Posted as B_KEY_DOWN, the message leaves
                                                // this filter with the changed code, so "keys only"
                                                // no longer matches and "escape only" does.
                                                m->what = changed;
                                                m->AddString("barcode", "123");
                                              }));
       // Accepts only the old code: after the change it must not run.
       l->AddCommonFilter(new RecordingFilter(B_KEY_DOWN, log, "keys only", B_DISPATCH_MESSAGE));
       l->AddCommonFilter(new RecordingFilter(changed, log, "escape only", B_DISPATCH_MESSAGE));
     },
     key,
     {"changer", "escape only", handled + std::to_string(changed)}},
  };
  for (const FilterCase& c : cases) {
    Watchdog watchdog(5s, c.what);
    std::vector<std::string> log;
    Latch destroyed;
    auto* looper = new TestLooper(
      [&](TestLooper*, BMessage* m) {
        log.push_back(handled + std::to_string(m->what));
        if (m->what == changed) {
          // The added string must reach the handler along with the new code, since the filters and
          // the handler work on the same message.
          EXPECT_STREQ(m->GetString("barcode", ""), "123");
        }
      },
      &destroyed);
    c.install(looper, &log);
    looper->Run();
    // Synchronous: returns once the filters (and the handler, if the message got so far) ran,
    // whatever they decided.
    BMessage message(c.posted), reply;
    EXPECT_EQ(BMessenger(looper).SendMessage(&message, &reply), B_OK) << c.what;
    // Quits directly and not by a B_QUIT_REQUESTED message, which would pass through the filters
    // and add entries to the log.
    QuitAndWait(looper);
    // The log may be read only when the loop thread can no longer write to it, hence an ASSERT.
    ASSERT_TRUE(destroyed.IsOpen()) << c.what;
    EXPECT_EQ(log, c.expected) << c.what;
  }
}

// The filter changes where the message goes by writing to the target it is given. The looper's own
// function would log "looper", so that entry appears if the redirection is ignored.
TEST(BLooperTest, AFilterMayRedirectTheMessageToAnotherHandler)
{
  Watchdog watchdog(5s, "redirect");
  std::vector<std::string> log;
  Latch destroyed;
  auto* looper = new TestLooper([&](TestLooper*, BMessage*) { log.push_back("looper"); }, &destroyed);
  auto* view = new RecordingHandler(&log, "view");
  looper->AddHandler(view);
  looper->AddCommonFilter(new RecordingFilter(&log, "redirect", B_DISPATCH_MESSAGE,
                                              [view](BMessage* m, BHandler** target) {
                                                // The quit request must keep its target:
                                                // RecordingHandler would swallow it and the looper
                                                // would never end.
                                                if (m->what == B_KEY_DOWN)
                                                  *target = view;
                                              }));
  looper->PostMessage(B_KEY_DOWN);
  looper->PostMessage(B_QUIT_REQUESTED);
  WaitUntilGone(looper->Run(), destroyed);
  // The second "redirect" comes from the quit request, which runs through the common filters like
  // any other message. It adds no "looper" entry because TestLooper hands that code to its base
  // class.
  EXPECT_EQ(log, (std::vector<std::string>{"redirect", "view:" + std::to_string(B_KEY_DOWN), "redirect"}));
  // The looper lets go of its handlers without deleting them, so the view still belongs to the
  // test. It is freed only when the loop thread is gone.
  delete view;
}

// A window's preferred handler is its focus view; views chain unknown codes to the window.
class FocusLooper : public TestLooper {
public:
  using TestLooper::TestLooper;
  // Asked for when a message names no handler. Null, the initial value of focus, means there is no
  // preferred one.
  BHandler* PreferredHandler() override { return focus; }
  BHandler* focus = nullptr;
};

// Handles a single code and leaves the rest to BHandler, which passes them on to the next handler.
// Without that call the window would not see the messages its focus view does not know.
class ChainedView : public BHandler {
public:
  ChainedView(std::vector<std::string>* log, uint32 understood) : BHandler("view"), fLog(log), fUnderstood(understood)
  {
  }
  void MessageReceived(BMessage* message) override
  {
    if (message->what == fUnderstood)
      fLog->push_back("view");
    else
      BHandler::MessageReceived(message);
  }

private:
  std::vector<std::string>* fLog;
  uint32 fUnderstood;
};

TEST(BLooperTest, MessagesWithoutAHandlerGoToThePreferredHandlerAndUpItsChain)
{
  Watchdog watchdog(5s, "preferred handler");
  std::vector<std::string> log;
  Latch destroyed;
  auto* window = new FocusLooper([&](TestLooper*, BMessage* m) { log.push_back("window:" + std::to_string(m->what)); },
                                 &destroyed);
  // Lives on the stack, which works because the looper releases its handlers when it goes and does
  // not delete them.
  ChainedView view(&log, B_KEY_DOWN);
  window->AddHandler(&view);
  view.SetNextHandler(window);
  // Set before the loop starts, so the loop thread cannot read focus while it is being written.
  window->focus = &view;
  window->PostMessage(B_KEY_DOWN);           // the focus view understands it
  window->PostMessage(FourCC("&sba"));       // it does not: passed on to the window
  window->PostMessage(FourCC("&own"), window);  // aimed at the window itself
  // Ends at the window by either route: the focus view does not know this code and would pass it
  // up.
  BMessenger(nullptr, window).SendMessage(FourCC("&msg"));
  window->PostMessage(B_QUIT_REQUESTED);  // through the view, up to the window, which quits
  WaitUntilGone(window->Run(), destroyed);
  // Four entries for five messages: the quit request also reaches the window through the view, but
  // goes to the base class without being logged.
  EXPECT_EQ(log, (std::vector<std::string>{"view", "window:" + std::to_string(FourCC("&sba")),
                                           "window:" + std::to_string(FourCC("&own")),
                                           "window:" + std::to_string(FourCC("&msg"))}));
  EXPECT_EQ(view.Looper(), nullptr) << "the looper lets go of its handlers";
}

// The first message is queued for a view that is deleted before the loop starts. Delivery must not
// touch the freed view, nor fall back to the looper, whose function would log the code.
TEST(BLooperTest, AMessageForAHandlerDeletedMeanwhileIsDropped)
{
  Watchdog watchdog(5s, "deleted handler");
  std::vector<std::string> log;
  Latch destroyed;
  auto* looper = new TestLooper([&](TestLooper*, BMessage* m) { log.push_back(std::to_string(m->what)); }, &destroyed);
  auto* view = new RecordingHandler(&log, "view");
  looper->AddHandler(view);
  BMessage first(FourCC("&one"));
  EXPECT_EQ(looper->PostMessage(&first, view), B_OK);
  delete view;  // leaves the looper
  // The count leaves out the looper itself, so it is 0 once the view is gone.
  EXPECT_EQ(looper->CountHandlers(), 0);
  looper->PostMessage(FourCC("&two"));
  looper->PostMessage(B_QUIT_REQUESTED);
  WaitUntilGone(looper->Run(), destroyed);
  EXPECT_EQ(log, std::vector<std::string>{std::to_string(FourCC("&two"))});
}

// A handler can be addressed only through the looper it belongs to. The mismatch is reported to
// the sender at once, and neither looper ever has to run.
TEST(BLooperTest, PostingForAHandlerOfAnotherLooperIsRefused)
{
  auto* first = new TestLooper(nullptr);
  auto* second = new TestLooper(nullptr);
  BHandler handler("elsewhere");
  second->AddHandler(&handler);
  BMessage message(FourCC("&abc"));
  EXPECT_EQ(first->PostMessage(&message, &handler), B_MISMATCHED_VALUES);
  EXPECT_EQ(first->PostMessage(nullptr), B_BAD_VALUE);
  // The handler is on the stack, so it is taken out of its looper before that looper is deleted.
  second->RemoveHandler(&handler);
  first->Quit();
  second->Quit();
}

// Three messages wait when the loop starts, and the second calls Quit from inside the handler. The
// rest of that handler still runs, the third message is dropped, and the looper is deleted by its
// own thread.
TEST(BLooperTest, QuitFromItsOwnThreadEndsAfterTheCurrentMessage)
{
  Watchdog watchdog(5s, "quit inside");
  Latch destroyed;
  // Needs no lock: the loop thread fills it, and the test reads it only after that thread has
  // ended.
  std::vector<uint32> handled;
  std::atomic<bool> afterQuit{false};
  auto* looper = new TestLooper(
    [&](TestLooper* self, BMessage* m) {
      handled.push_back(m->what);
      if (m->what == FourCC("&end")) {
        self->Quit();
        afterQuit = true;  // Quit returned: the looper is still there until the handler ends
      }
    },
    &destroyed);
  // Made while the looper exists, to show that a messenger outlives its target and then reports
  // itself as invalid.
  BMessenger messenger(looper);
  looper->PostMessage(FourCC("&one"));
  looper->PostMessage(FourCC("&end"));
  looper->PostMessage(FourCC("&nev"));
  WaitUntilGone(looper->Run(), destroyed);
  EXPECT_TRUE(afterQuit);
  EXPECT_EQ(handled, (std::vector<uint32>{FourCC("&one"), FourCC("&end")}));
  EXPECT_FALSE(messenger.IsValid());
}

// Twenty messages of 5 ms make about 100 ms of work, so Lock normally has to get in between two of
// them with more still queued.
TEST(BLooperTest, QuitFromAnotherThreadReturnsOnceTheLooperIsGone)
{
  Watchdog watchdog(5s, "quit outside");
  Latch destroyed;
  auto* looper = new TestLooper([](TestLooper*, BMessage*) { std::this_thread::sleep_for(5ms); }, &destroyed);
  looper->Run();
  for (int i = 0; i < 20; i++)
    looper->PostMessage(FourCC("&wrk"));
  ASSERT_TRUE(looper->Lock());
  looper->Quit();
  // Tests the latch without waiting: the destructor must have run by the time Quit returns.
  EXPECT_TRUE(destroyed.IsOpen());
}

// The same request is sent twice, first refused and then accepted, with only allowQuit changed in
// between.
TEST(BLooperTest, QuitRequestedDecidesWhetherAQuitRequestEndsTheLooper)
{
  Watchdog watchdog(5s, "quit requested");
  Latch destroyed, refused;
  std::atomic<int> handled{0};
  auto* looper = new TestLooper(
    [&](TestLooper*, BMessage* m) {
      handled++;
      if (m->what == FourCC("&chk"))
        refused.Open();
    },
    &destroyed);
  looper->allowQuit = false;
  // The thread id is kept because the looper deletes itself after the second request, and its
  // pointer must not be used from then on.
  thread_id loopThread = looper->Run();
  looper->PostMessage(B_QUIT_REQUESTED);
  // A marker behind the refused request. Messages are handled in order, so once this one arrives
  // the refusal is over and the loop has gone on.
  looper->PostMessage(FourCC("&chk"));
  ASSERT_TRUE(refused.Wait());
  EXPECT_FALSE(destroyed.IsOpen());
  EXPECT_EQ(handled, 1) << "B_QUIT_REQUESTED sent to the looper itself does not reach MessageReceived";
  // Has to be set before the request is posted, as the loop thread may ask QuitRequested right
  // away.
  looper->allowQuit = true;
  looper->PostMessage(B_QUIT_REQUESTED);
  WaitUntilGone(loopThread, destroyed);
}

}  // namespace
