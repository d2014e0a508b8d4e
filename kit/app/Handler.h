// BHandler: something that handles messages in a looper's thread, and its chain to the next.

#pragma once

#include <string>

#include "kit/support/SupportDefs.h"

class BLooper;
class BMessage;
class BMessageFilter;

// Something that handles messages in a looper's thread. A handler that is deleted leaves its
// looper; delete it in the looper's thread or with the looper locked.
class BHandler {
public:
  explicit BHandler(const char* name = nullptr);
  virtual ~BHandler();
  BHandler(const BHandler&) = delete;
  BHandler& operator=(const BHandler&) = delete;

  // The default passes the message to NextHandler(), or drops it at the end of the chain.
  virtual void MessageReceived(BMessage* message);

  BLooper* Looper() const { return fLooper; }
  const char* Name() const { return fName.c_str(); }
  void SetName(const char* name) { fName = name ? name : ""; }

  // Where a message this handler does not understand goes next (views: the parent view, then
  // the window). Null for the end of the chain.
  BHandler* NextHandler() const { return fNextHandler; }
  void SetNextHandler(BHandler* handler) { fNextHandler = handler; }

  // --- kit internals ---
  void SetLooper(BLooper* looper) { fLooper = looper; }

private:
  std::string fName;
  BLooper* fLooper = nullptr;
  BHandler* fNextHandler = nullptr;
};
