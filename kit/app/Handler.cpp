// BHandler's names, filters and the passing of messages it does not understand down the chain.

#include "kit/app/Handler.h"

#include "kit/app/Looper.h"

BHandler::BHandler(const char* name) : fName(name ? name : "") {}

BHandler::~BHandler()
{
  // A handler deleted while still added to a looper leaves it, so that no message is ever
  // dispatched to it afterwards. A looper itself is its own looper and has nothing to leave.
  if (fLooper && fLooper != this)
    fLooper->RemoveHandler(this);
}

// Not understood here: the next handler in the chain gets it (a view passes it to its parent,
// the top view to its window); at the end of the chain the message is dropped.
void BHandler::MessageReceived(BMessage* message)
{
  if (fNextHandler)
    fNextHandler->MessageReceived(message);
}
