// Tests of the invoker: a copy of its message to the target, from any thread, and its ownership.

#include <gtest/gtest.h>

#include <chrono>

#include "kit/app/Invoker.h"
#include "kit/app/Message.h"
#include "kit/kernel/OS.h"
#include "tests/support/RecordingLooper.h"
#include "tests/support/Watchdog.h"

namespace {

using namespace std::chrono_literals;

// Invoke only queues a message, so the log shows what was in each copy when it was sent. The field
// added between the two sends must turn up in the invoker's own message and not in the first
// logged one. The second send passes a message of its own, which goes out instead of the stored
// one.
TEST(BInvokerTest, InvokeSendsACopyOfItsMessageToTheTarget)
{
  Watchdog watchdog(5s, "invoke");
  auto log = std::make_shared<MessageLog>();
  auto* window = new RecordingLooper(log);
  window->Run();
  BInvoker invoker;
  invoker.SetMessage(new BMessage(FourCC("&tte")));
  EXPECT_EQ(invoker.SetTarget(window, nullptr), B_OK);
  EXPECT_EQ(invoker.Command(), FourCC("&tte"));
  EXPECT_EQ(invoker.Target(), window);
  ASSERT_EQ(invoker.Invoke(), B_OK);
  invoker.Message()->AddInt32("later", 1);  // the sent copy stays without it
  BMessage other(FourCC("&oth"));
  ASSERT_EQ(invoker.Invoke(&other), B_OK);
  // Both messages must be handled before quitting, because a looper that quits drops what is still
  // queued.
  ASSERT_TRUE(log->WaitForCount(2, 10s));
  window->Lock();
  window->Quit();
  auto messages = log->Messages();
  EXPECT_EQ(messages[0].what, FourCC("&tte"));
  EXPECT_TRUE(messages[0].IsEmpty());
  EXPECT_EQ(messages[1].what, FourCC("&oth"));
  EXPECT_TRUE(invoker.Message()->HasField("later"));
}

// Three ways to fail: no message at all, a target that has quit, and a messenger that never had a
// target.
TEST(BInvokerTest, InvokeFailsQuietlyWithoutAMessageOrWhenTheTargetIsGone)
{
  Watchdog watchdog(5s, "invoke fails");
  BInvoker empty;
  EXPECT_EQ(empty.Invoke(), B_BAD_VALUE);
  EXPECT_EQ(empty.Command(), 0u);

  auto log = std::make_shared<MessageLog>();
  auto* window = new RecordingLooper(log);
  window->Run();
  BInvoker invoker(new BMessage(FourCC("&tte")), window);
  window->Lock();
  window->Quit();
  // The window is deleted by now. The invoker must notice this and report it, and Target must give
  // null, not the stale pointer.
  EXPECT_EQ(invoker.Invoke(), B_BAD_PORT_ID);
  EXPECT_EQ(invoker.Target(), nullptr);

  BInvoker untargeted(new BMessage(FourCC("&tte")), BMessenger());
  EXPECT_NE(untargeted.Invoke(), B_OK);
}

// The test deletes none of these messages: replacing, clearing with null and destroying the
// invoker each have to free the one it holds.
TEST(BInvokerTest, SetMessageReplacesAndOwnsTheMessage)
{
  BInvoker invoker(new BMessage(FourCC("&one")), BMessenger());
  invoker.SetMessage(new BMessage(FourCC("&two")));
  EXPECT_EQ(invoker.Command(), FourCC("&two"));
  invoker.SetMessage(nullptr);
  EXPECT_EQ(invoker.Message(), nullptr);
}

// As the timer does it: Invoke from a thread of its own.
TEST(BInvokerTest, InvokeFromAnotherThread)
{
  Watchdog watchdog(5s, "invoke from thread");
  auto log = std::make_shared<MessageLog>();
  auto* window = new RecordingLooper(log);
  window->Run();
  BInvoker invoker(new BMessage(FourCC("&tte")), window);
  thread_id thread = spawn_thread(
    [](void* data) -> int32 {
      snooze(1000);
      // The status becomes the thread's exit value, which wait_for_thread stores in result. The
      // invoker lives on the test's stack, so the test has to wait for the thread before it
      // returns.
      return static_cast<BInvoker*>(data)->Invoke();
    },
    "timer_thread", B_NORMAL_PRIORITY, &invoker);
  resume_thread(thread);
  status_t result = B_ERROR;
  wait_for_thread(thread, &result);
  EXPECT_EQ(result, B_OK);
  ASSERT_TRUE(log->WaitForCount(1, 10s));
  window->Lock();
  window->Quit();
}

}  // namespace
