// Tests of messengers: queued and synchronous sends, replies, and loopers that are gone or quitting.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <utility>

#include "kit/app/Looper.h"
#include "kit/app/Message.h"
#include "kit/app/Messenger.h"
#include "kit/kernel/OS.h"
#include "tests/support/RecordingLooper.h"
#include "tests/support/Watchdog.h"

namespace {

using namespace std::chrono_literals;

// Sends through BMessenger are checked against loopers that run on threads of their own.
// FunctionLooper passes each message it receives to a function, so a test can write its handler as
// a lambda next to its expectations. Most tests create a looper with new, run it, send to it, and
// end it with Lock followed by Quit, after which the pointer must not be used again. Results
// travel back through atomics, replies or a shared log. The lambdas capture test locals by
// reference, so the looper has to be finished before the test returns.
class FunctionLooper : public BLooper {
public:
  explicit FunctionLooper(std::function<void(FunctionLooper*, BMessage*)> handler)
    : BLooper("messenger test"), fHandler(std::move(handler))
  {
  }
  // The looper passes itself along because a lambda written in the initialiser of an auto variable
  // can't refer to that variable.
  void MessageReceived(BMessage* message) override { fHandler(this, message); }

private:
  std::function<void(FunctionLooper*, BMessage*)> fHandler;
};

// Quit requires the caller to hold the looper's lock, and there is no Unlock afterwards because
// the looper is gone by then.
void QuitAndWait(BLooper* looper)
{
  looper->Lock();
  looper->Quit();
}

TEST(BMessengerTest, QueuedSendArrivesAsACopy)
{
  Watchdog watchdog(5s, "queued send");
  // The log is shared with the looper, so it can still be read after the looper has quit.
  auto log = std::make_shared<MessageLog>();
  auto* looper = new RecordingLooper(log);
  looper->Run();
  BMessenger messenger(looper);
  EXPECT_TRUE(messenger.IsValid());
  BMessage message(FourCC("&adp"));
  message.AddInt32("index", 1);
  ASSERT_EQ(messenger.SendMessage(&message), B_OK);
  message.ReplaceInt32("index", 2);  // the sent copy keeps 1
  ASSERT_EQ(messenger.SendMessage(FourCC("&upb")), B_OK);
  // Both messages must have been handled before quitting, since a looper that quits drops what is
  // still queued. It also makes indexes 0 and 1 below valid.
  ASSERT_TRUE(log->WaitForCount(2, 10s));
  QuitAndWait(looper);
  auto messages = log->Messages();
  EXPECT_EQ(messages[0].what, FourCC("&adp"));
  EXPECT_EQ(messages[0].GetInt32("index", 0), 1);
  EXPECT_EQ(messages[1].what, FourCC("&upb"));
}

// The product editor waits for the application object to store the product.
TEST(BMessengerTest, SynchronousSendReturnsOnlyAfterTheHandlerReturned)
{
  Watchdog watchdog(5s, "synchronous send");
  // Atomic because the looper's thread writes it and the test's thread reads it.
  std::atomic<bool> handlerDone{false};
  auto* looper = new FunctionLooper([&](FunctionLooper*, BMessage* message) {
    EXPECT_TRUE(message->IsSourceWaiting());
    // The pause exposes a send that returns too early: handlerDone would still be false when the
    // test looks at it.
    std::this_thread::sleep_for(50ms);
    handlerDone = true;
  });
  looper->Run();
  // The reply starts with a code and a field of its own, to show that a handler that doesn't
  // answer still causes both to be reset.
  BMessage message(FourCC("&spr")), reply(FourCC("&old"));
  reply.AddInt32("stale", 1);
  ASSERT_EQ(BMessenger(looper).SendMessage(&message, &reply), B_OK);
  EXPECT_TRUE(handlerDone);
  EXPECT_EQ(reply.what, B_NO_REPLY);
  EXPECT_TRUE(reply.IsEmpty());
  QuitAndWait(looper);
}

TEST(BMessengerTest, SynchronousSendCarriesTheHandlersReplyAfterTheHandlerReturned)
{
  Watchdog watchdog(5s, "reply");
  std::atomic<bool> handlerDone{false};
  auto* looper = new FunctionLooper([&](FunctionLooper*, BMessage* message) {
    BMessage answer(FourCC("&ans"));
    answer.AddString("barcode", message->GetString("barcode", ""));
    EXPECT_EQ(message->SendReply(&answer), B_OK);
    // Only the first reply counts. The second is refused, and the sender still receives "&ans".
    EXPECT_EQ(message->SendReply(B_NO_REPLY), B_DUPLICATE_REPLY);
    // The answer has already been given here, so this pause shows that the sender waits for the
    // handler to return and not just for the reply.
    std::this_thread::sleep_for(30ms);
    handlerDone = true;
  });
  looper->Run();
  BMessage message(FourCC("&spr")), reply;
  message.AddString("barcode", "4006381333931");
  ASSERT_EQ(BMessenger(looper).SendMessage(&message, &reply), B_OK);
  EXPECT_TRUE(handlerDone);
  EXPECT_EQ(reply.what, FourCC("&ans"));
  EXPECT_STREQ(reply.GetString("barcode", ""), "4006381333931");
  QuitAndWait(looper);
}

// The start-up announcement is moved into the window's queue: it arrives whole, in order with
// what was sent before it, and the sender is left without its fields.
TEST(BMessengerTest, AMovedSendArrivesWholeAndInOrder)
{
  Watchdog watchdog(5s, "moved send");
  auto log = std::make_shared<MessageLog>();
  auto* looper = new RecordingLooper(log);
  looper->Run();
  BMessenger messenger(looper);
  // A plain send goes first, so that a moved message overtaking the queue would show up as the
  // wrong order.
  ASSERT_EQ(messenger.SendMessage(FourCC("&upb")), B_OK);
  BMessage message(FourCC("&adp"));
  for (int32 i = 0; i < 1000; i++)
    message.AddInt32("index", i);
  message.AddString("name", "Apfel");
  ASSERT_EQ(messenger.SendMessage(std::move(message)), B_OK);
  // Reading the message after the move is intended: it must be empty, not merely in some valid
  // state.
  EXPECT_TRUE(message.IsEmpty());
  ASSERT_TRUE(log->WaitForCount(2, 10s));
  QuitAndWait(looper);
  auto messages = log->Messages();
  EXPECT_EQ(messages[0].what, FourCC("&upb"));
  EXPECT_EQ(messages[1].what, FourCC("&adp"));
  int32 count = 0;
  ASSERT_EQ(messages[1].GetInfo("index", nullptr, &count), B_OK);
  EXPECT_EQ(count, 1000);
  int32 last = -1;
  EXPECT_EQ(messages[1].FindInt32("index", 999, &last), B_OK);
  EXPECT_EQ(last, 999);
  EXPECT_STREQ(messages[1].GetString("name", ""), "Apfel");
  // A default-constructed messenger has no target, and the moving overload reports that with the
  // same status as the others.
  EXPECT_EQ(BMessenger().SendMessage(BMessage(FourCC("&adp"))), B_BAD_PORT_ID);
}

TEST(BMessengerTest, SendsToALooperThatIsGoneFailWithoutTouchingIt)
{
  Watchdog watchdog(5s, "dead looper");
  auto* looper = new FunctionLooper([](FunctionLooper*, BMessage*) {});
  looper->Run();
  BMessenger messenger(looper);
  // Copied while the looper is alive, so both messengers must notice on their own that it has
  // gone.
  BMessenger copy = messenger;
  QuitAndWait(looper);
  BMessage message(FourCC("&adp")), reply;
  EXPECT_FALSE(messenger.IsValid());
  EXPECT_EQ(messenger.SendMessage(&message), B_BAD_PORT_ID);
  EXPECT_EQ(copy.SendMessage(FourCC("&upb")), B_BAD_PORT_ID);
  // A synchronous send must fail at once here, as no handler will ever run to release it.
  EXPECT_EQ(messenger.SendMessage(&message, &reply), B_BAD_PORT_ID);
  EXPECT_EQ(messenger.Target(nullptr), nullptr);
  EXPECT_FALSE(messenger.LockTarget());
  EXPECT_EQ(BMessenger().SendMessage(&message), B_BAD_PORT_ID);
}

TEST(BMessengerTest, ALooperThatQuitsWhileASynchronousSenderWaitsWakesTheSender)
{
  Watchdog watchdog(5s, "quit while waiting");
  std::atomic<bool> secondHandled{false};
  auto* looper = new FunctionLooper([&](FunctionLooper* self, BMessage* message) {
    // Only "&qit" may be handled. The synchronous "&spr" must still be in the queue when Quit
    // runs, and its sender is then woken with an error.
    if (message->what == FourCC("&qit")) {
      // Quit once the synchronous message is queued behind this one.
      while (self->CountQueuedMessages() == 0)
        std::this_thread::sleep_for(1ms);
      self->Quit();
    } else {
      secondHandled = true;
    }
  });
  // Posted before Run, so this message is ahead of the synchronous one whatever the timing of the
  // threads.
  looper->PostMessage(FourCC("&qit"));
  BMessenger messenger(looper);
  looper->Run();
  BMessage message(FourCC("&spr")), reply;
  // No QuitAndWait follows, because the looper has already quit from its own handler.
  EXPECT_EQ(messenger.SendMessage(&message, &reply), B_BAD_PORT_ID);
  EXPECT_FALSE(secondHandled);
  EXPECT_EQ(reply.what, B_NO_REPLY);
}

TEST(BMessengerTest, ALooperDeletedBeforeItRanWakesItsSynchronousSender)
{
  Watchdog watchdog(5s, "deleted while waiting");
  auto* looper = new FunctionLooper([](FunctionLooper*, BMessage*) {});
  BMessenger messenger(looper);
  std::atomic<status_t> result{B_OK};
  std::atomic<bool> returned{false};
  // The send blocks, so it needs its own thread while the test's thread quits the looper.
  std::thread sender([&] {
    BMessage message(FourCC("&spr")), reply;
    result = messenger.SendMessage(&message, &reply);
    returned = true;
  });
  // Waiting for the queued message makes sure the sender is in the middle of its send when the
  // looper goes away.
  while (looper->CountQueuedMessages() == 0)
    std::this_thread::sleep_for(1ms);
  EXPECT_FALSE(returned);
  looper->Lock();
  looper->Quit();  // never ran: deleted here
  // The join comes before the result is read, and before the locals captured by the thread go out
  // of scope.
  sender.join();
  EXPECT_EQ(result, B_BAD_PORT_ID);
}

TEST(BMessengerTest, SynchronousSendToTheSendersOwnLooperFailsInsteadOfHanging)
{
  Watchdog watchdog(5s, "self send");
  std::atomic<status_t> fromHandler{B_OK};
  auto* looper = new FunctionLooper([&](FunctionLooper* self, BMessage* message) {
    // Keeps the handler from sending again if the inner message should ever be delivered.
    if (message->what != FourCC("&slf"))
      return;
    BMessage inner(FourCC("&inn")), reply;
    fromHandler = BMessenger(self).SendMessage(&inner, &reply);
  });
  looper->Run();
  BMessage message(FourCC("&slf")), reply;
  ASSERT_EQ(BMessenger(looper).SendMessage(&message, &reply), B_OK);
  // The handler stored this before it returned, and the outer send waited for that, so the value
  // is final.
  EXPECT_EQ(fromHandler, B_WOULD_BLOCK);

  // Holding the target's lock would keep the looper from the message just the same.
  looper->Lock();
  EXPECT_EQ(BMessenger(looper).SendMessage(&message, &reply), B_WOULD_BLOCK);
  // The lock taken for the check above is also the one that Quit needs.
  looper->Quit();
}

TEST(BMessengerTest, TargetsAndValidity)
{
  auto* looper = new FunctionLooper([](FunctionLooper*, BMessage*) {});
  BHandler handler("view");
  looper->AddHandler(&handler);
  status_t result = B_ERROR;
  BMessenger toHandler(&handler, nullptr, &result);
  EXPECT_EQ(result, B_OK);
  BLooper* target = nullptr;
  EXPECT_EQ(toHandler.Target(&target), looper);
  EXPECT_EQ(target, looper);
  EXPECT_EQ(toHandler.TargetHandler(), &handler);

  // This handler was never added to a looper, so there is no queue a messenger could send to. That
  // gives a different status from a null handler.
  BHandler loose("loose");
  BMessenger toLoose(&loose, nullptr, &result);
  EXPECT_EQ(result, B_BAD_HANDLER);
  EXPECT_FALSE(toLoose.IsValid());
  BMessenger(nullptr, nullptr, &result);
  EXPECT_EQ(result, B_BAD_VALUE);

  // On success the looper stays locked by this thread, and RemoveHandler and Quit below rely on
  // that lock.
  EXPECT_TRUE(toHandler.LockTarget());
  EXPECT_TRUE(looper->IsLocked());
  // The handler is a local of the test, so it is detached before the looper goes away.
  looper->RemoveHandler(&handler);
  looper->Quit();
}

}  // namespace
