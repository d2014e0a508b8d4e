/*
 * Lets screens post to be_app without checking for null themselves.
 */
#include "ui/PostToApplication.h"

#include "kit/app/Application.h"

void PostToApplication(BMessage& message)
{
  if (be_app)
    be_app->PostMessage(&message);
}
