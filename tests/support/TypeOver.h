// Typing over a text control's contents, as the assistant does.

#pragma once

class BTextControl;
class BWindow;

// Gives the field the focus (which selects its text) and types over it, as the assistant does;
// returns once everything has handled the keys. The field belongs to window.
void TypeOver(BWindow* window, BTextControl* control, const char* text);
