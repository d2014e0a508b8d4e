// The start-up error screen's lines, and the key that ends it.

#include "ui/StartupErrorWindow.h"

#include "kit/app/Application.h"
#include "kit/app/Message.h"
#include "kit/app/MessageFilter.h"
#include "kit/interface/Font.h"
#include "kit/interface/Screen.h"
#include "kit/interface/StringView.h"
#include "kit/interface/View.h"
#include "kit/support/String.h"
#include "ui/Theme.h"

namespace {

// Any key ends the screen; the key itself goes nowhere.
class AnyKeyFilter : public BMessageFilter {
public:
  AnyKeyFilter() : BMessageFilter(B_ANY_DELIVERY, B_ANY_SOURCE) {}

  filter_result Filter(BMessage* message, BHandler**) override
  {
    // Keys that produce no character arrive as B_UNMAPPED_KEY_DOWN, so both codes are needed for
    // keys such as the scanner's framing key. Everything else goes on to its handler.
    if (message->what != B_KEY_DOWN && message->what != B_UNMAPPED_KEY_DOWN)
      return B_DISPATCH_MESSAGE;
    // The quit goes to the application, not to this window: it ends the app.Run() that
    // ShowStartupError waits in.
    if (be_app)
      be_app->PostMessage(B_QUIT_REQUESTED);
    return B_SKIP_MESSAGE;
  }
};

// Adds one centred line, 40 in from both sides of the parent, which must already have its final
// size. The parent owns the view; the returned pointer is only borrowed.
BStringView* AddLine(BView* parent, float top, float height, const BString& text, float size)
{
  const BRect bounds = parent->Bounds();
  auto* line = new BStringView(BRect(bounds.left + 40, top, bounds.right - 40, top + height), "line", text.String(),
                               B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP);
  // A copy, so that the new size leaves the shared be_plain_font alone.
  BFont font(be_plain_font);
  font.SetSize(size);
  line->SetFont(&font);
  line->SetAlignment(B_ALIGN_CENTER);
  line->SetViewColor(kViewColor);
  parent->AddChild(line);
  return line;
}

const char* AppSignature = "application/x-vnd.Be-INDEXSERVER";

}  // namespace

StartupErrorWindow::StartupErrorWindow(const char* databasePath, const char* why)
  : BWindow(BScreen(B_MAIN_SCREEN_ID).Frame(), "error", B_NO_BORDER_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL,
            B_NOT_MOVABLE, B_CURRENT_WORKSPACE)
{
  const BRect screen = BScreen(B_MAIN_SCREEN_ID).Frame();
  MoveTo(0, 0);
  ResizeTo(screen.Width(), screen.Height());

  auto* background = new BView(Bounds(), "startup error", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
  background->SetViewColor(kViewColor);
  AddChild(background);
  // Tops are fractions of the height, line heights follow the font. At height 767 the title runs
  // from 153.4 to 243.4 (60 * 1.5 = 90) and the path starts at 306.8, so they stay apart.
  const float height = Bounds().Height();
  title = AddLine(background, height * 0.2f, FONT_SIZE_BIG * 1.5f, kTitle, FONT_SIZE_BIG);
  title->SetHighColor(kTradeAbortColor);
  path = AddLine(background, height * 0.4f, FONT_SIZE * 1.5f, BString(kPathLabel) << databasePath, FONT_SIZE);
  reason = AddLine(background, height * 0.5f, FONT_SIZE * 1.5f, BString(kReasonLabel) << why, FONT_SIZE);
  prompt = AddLine(background, height * 0.7f, FONT_SIZE * 1.5f, kPrompt, FONT_SIZE);

  // A common filter sees the window's messages before any handler does, so no view needs the focus
  // for a key to count.
  AddCommonFilter(new AnyKeyFilter);
}

StartupErrorWindow::~StartupErrorWindow() = default;

const char* StartupErrorWindow::TitleText() const
{
  return title->Text();
}

const char* StartupErrorWindow::PathText() const
{
  return path->Text();
}

const char* StartupErrorWindow::ReasonText() const
{
  return reason->Text();
}

const char* StartupErrorWindow::PromptText() const
{
  return prompt->Text();
}

void ShowStartupError(const char* databasePath, const char* reason)
{
  // The application object must exist before the window is built, as the window needs its
  // connection to the screen. Run() then blocks until the filter's quit request.
  BApplication app(AppSignature);
  auto* window = new StartupErrorWindow(databasePath, reason);
  window->Show();
  app.Run();
}
