// Posting a message to the application object from a screen.

#pragma once

class BMessage;

// Posts a copy of the message to the application object; without one (a screen under test on
// its own) the message goes nowhere.
void PostToApplication(BMessage& message);
