// Posting a copy of a message to the application object, when there is one.

#include "ui/PostToApplication.h"

#include "kit/app/Application.h"

void PostToApplication(BMessage& message)
{
  if (be_app)
    be_app->PostMessage(&message);
}
