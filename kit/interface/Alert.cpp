// BAlert's layout, its sign, its buttons and shortcuts, and waiting in Go() for the answer.

#include "kit/interface/Alert.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>

#include "kit/app/Application.h"
#include "kit/app/Invoker.h"
#include "kit/app/Message.h"
#include "kit/app/MessageFilter.h"
#include "kit/app/Messenger.h"
#include "kit/interface/Button.h"
#include "kit/interface/Screen.h"
#include "kit/interface/TextView.h"
#include "kit/kernel/OS.h"

namespace {

constexpr uint32 kButtonPressed = FourCC("_ALB");
// Closes the alert unanswered (Go() returns -1), from a thread other than its own.
constexpr uint32 kCloseUnanswered = FourCC("_ALC");
constexpr uint32 kAlertFlags = B_NOT_RESIZABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE;

rgb_color PanelColor()
{
  rgb_color color = ui_color(B_PANEL_BACKGROUND_COLOR);
  color.alpha = 255;
  return color;
}

}  // namespace

// The answer a thread blocked in Go() waits for.
struct BAlert::Outcome {
  std::mutex mutex;
  std::condition_variable answered;
  bool done = false;
  int32 which = -1;

  void Answer(int32 index)
  {
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (done)
        return;
      done = true;
      which = index;
    }
    answered.notify_all();
  }

  int32 Wait()
  {
    std::unique_lock<std::mutex> lock(mutex);
    answered.wait(lock, [this] { return done; });
    return which;
  }
};

// Shortcuts and Enter are looked at before the focus view sees the key, so a focused button
// cannot swallow the space bar that belongs to another button.
class BAlert::KeyFilter final : public BMessageFilter {
public:
  explicit KeyFilter(BAlert* alert) : BMessageFilter(B_ANY_DELIVERY, B_ANY_SOURCE, B_KEY_DOWN), fAlert(alert) {}

  filter_result Filter(BMessage* message, BHandler** target) override
  {
    (void)target;
    const char* bytes = message->GetString("bytes", nullptr);
    if (!bytes || bytes[0] == '\0' || bytes[1] != '\0')
      return B_DISPATCH_MESSAGE;
    for (int32 i = 0; i < fAlert->CountButtons(); ++i) {
      if (fAlert->Shortcut(i) == bytes[0]) {
        fAlert->ButtonAt(i)->Invoke();
        return B_SKIP_MESSAGE;
      }
    }
    if (static_cast<uint8>(bytes[0]) == B_ENTER && fAlert->CountButtons() > 0) {
      fAlert->ButtonAt(fAlert->CountButtons() - 1)->Invoke();
      return B_SKIP_MESSAGE;
    }
    return B_DISPATCH_MESSAGE;
  }

private:
  BAlert* fAlert;
};

// The background, with the sign of the alert's type on the left.
class BAlert::Panel final : public BView {
public:
  Panel(BAlert* alert, BRect frame) : BView(frame, "alert panel", B_FOLLOW_ALL_SIDES, B_WILL_DRAW), fAlert(alert)
  {
    SetViewColor(PanelColor());
    SetLowColor(PanelColor());
  }

  void Draw(BRect updateRect) override
  {
    (void)updateRect;
    BRect icon = fAlert->IconFrame();
    if (fAlert->Type() == B_EMPTY_ALERT || !icon.IsValid())
      return;
    rgb_color color;
    const char* sign = "!";
    switch (fAlert->Type()) {
      case B_INFO_ALERT:
        color = make_color(40, 100, 200);
        sign = "i";
        break;
      case B_IDEA_ALERT:
        color = make_color(230, 190, 20);
        sign = "?";
        break;
      case B_WARNING_ALERT:
        color = make_color(240, 150, 0);
        break;
      default:
        color = make_color(210, 30, 30);
        break;
    }
    PushState();
    SetHighColor(color);
    FillEllipse(icon);
    BFont font(be_bold_font);
    font.SetSize(std::floor(icon.Height() * 0.7f));
    SetFont(&font);
    font_height fh;
    font.GetHeight(&fh);
    SetHighColor(make_color(255, 255, 255));
    SetLowColor(color);
    float x = icon.left + (icon.Width() + 1 - font.StringWidth(sign)) / 2;
    float y = icon.top + (icon.Height() + 1 - (fh.ascent + fh.descent)) / 2 + fh.ascent;
    DrawString(sign, BPoint(std::floor(x), std::floor(y)));
    PopState();
  }

private:
  BAlert* fAlert;
};

BAlert::BAlert(const char* title, const char* text, const char* button0, const char* button1, const char* button2,
               button_width width, alert_type type)
  : BWindow(BRect(0, 0, 310, 80), title, B_MODAL_WINDOW_LOOK, B_MODAL_APP_WINDOW_FEEL, kAlertFlags),
    fButtonWidth(width), fType(type), fOutcome(std::make_shared<Outcome>())
{
  fPanel = new Panel(this, Bounds());

  fTextView = new BTextView(BRect(0, 0, 100, 20), "_tv_", BRect(), B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW);
  fTextView->MakeEditable(false);
  fTextView->MakeSelectable(false);
  fTextView->SetWordWrap(true);
  fTextView->SetViewColor(PanelColor());
  fTextView->SetLowColor(PanelColor());
  fTextView->SetText(text);
  fPanel->AddChild(fTextView);

  for (const char* label : {button0, button1, button2}) {
    if (!label)
      break;
    auto* message = new BMessage(kButtonPressed);
    message->AddInt32("which", CountButtons());
    auto* button = new BButton(BRect(0, 0, 60, 20), "_b_", label, message);
    fButtons.push_back(button);
    fShortcuts.push_back(0);
    fPanel->AddChild(button);
  }
  if (!fButtons.empty())
    fButtons.back()->MakeDefault(true);

  AddChild(fPanel);
  AddCommonFilter(new KeyFilter(this));
  LayOut();
}

BAlert::~BAlert()
{
  // Closed without an answer (the application quit, the window was closed): Go() gives −1.
  fOutcome->Answer(-1);
}

void BAlert::SetShortcut(int32 index, char key)
{
  if (index >= 0 && index < CountButtons())
    fShortcuts[size_t(index)] = key;
}

char BAlert::Shortcut(int32 index) const
{
  if (index < 0 || index >= CountButtons())
    return 0;
  return fShortcuts[size_t(index)];
}

BButton* BAlert::ButtonAt(int32 index) const
{
  if (index < 0 || index >= CountButtons())
    return nullptr;
  return fButtons[size_t(index)];
}

void BAlert::LayOut()
{
  const BRect screen = BScreen(B_MAIN_SCREEN_ID).Frame();
  const float screenWidth = screen.Width() + 1;
  const float screenHeight = screen.Height() + 1;
  // The text keeps the font its owner gave it. Only a text that would not fit on the screen
  // even at the screen's whole width is set smaller, so that all of it can still be read.
  for (;;) {
    if (LayOutWithin(screenWidth, screenHeight))
      break;
    BFont font;
    fTextView->GetFont(&font);
    if (font.Size() <= kSmallestTextSize)
      break;
    font.SetSize(std::max(kSmallestTextSize, font.Size() - 1));
    fTextView->SetFontAndColor(&font, B_FONT_SIZE);
  }
  MoveTo(std::floor(screen.left + (screen.Width() - Bounds().Width()) / 2),
         std::floor(screen.top + (screen.Height() - Bounds().Height()) / 2));
  fPanel->Invalidate();
}

bool BAlert::LayOutWithin(float screenWidth, float screenHeight)
{
  BFont font;
  fTextView->GetFont(&font);
  const float size = font.Size();
  const float margin = std::max(10.0f, std::ceil(size * 0.5f));
  const float lineHeight = fTextView->LineHeight();

  // Buttons, in the text's font.
  std::vector<float> widths;
  float buttonHeight = 0;
  float widest = 0;
  for (BButton* button : fButtons) {
    button->SetFont(&font);
    float w = 0, h = 0;
    button->GetPreferredSize(&w, &h);
    widths.push_back(w);
    widest = std::max(widest, w);
    buttonHeight = std::max(buttonHeight, h);
  }
  const float usual = std::ceil(75 * std::max(1.0f, size / 12));
  for (float& w : widths) {
    if (fButtonWidth == B_WIDTH_FROM_WIDEST)
      w = widest;
    else if (fButtonWidth == B_WIDTH_AS_USUAL)
      w = std::max(w, usual);
  }
  float buttonsWidth = 0;
  for (float w : widths)
    buttonsWidth += w;
  if (!widths.empty())
    buttonsWidth += (widths.size() - 1) * margin;

  // The text: its natural width up to about 60 % of the screen, then wrapped; wider, up to the
  // whole screen, when the wrapped text would be taller than the screen.
  const float iconSize = fType == B_EMPTY_ALERT ? 0 : std::max(32.0f, std::ceil(lineHeight * 1.2f));
  const float iconArea = iconSize > 0 ? iconSize + margin : 0;
  float textWidth = 0, textHeight = 0, windowWidth = 0, windowHeight = 0;
  for (float share : {0.6f, 1.0f}) {
    const float maxText = std::max(200.0f, std::floor(screenWidth * share) - iconArea - 2 * margin);
    textWidth = std::min(fTextView->NaturalWidth() + 1, maxText);
    textWidth = std::max({textWidth, buttonsWidth - iconArea, 1.0f});
    // Wrapping depends on the width only; the height follows from the lines it gives.
    fTextView->ResizeTo(textWidth - 1, std::max(fTextView->Bounds().Height(), lineHeight - 1));
    textHeight = std::max(1, fTextView->CountLines()) * lineHeight;
    const float contentHeight = std::max(textHeight, iconSize);
    windowWidth = std::ceil(margin + iconArea + textWidth + margin);
    windowHeight = std::ceil(margin + contentHeight + margin + buttonHeight + margin);
    if (windowHeight <= screenHeight)
      break;
  }
  fTextView->ResizeTo(textWidth - 1, textHeight - 1);
  fTextView->MoveTo(margin + iconArea, margin);
  ResizeTo(windowWidth - 1, windowHeight - 1);
  fIconFrame = iconSize > 0 ? BRect(margin, margin, margin + iconSize - 1, margin + iconSize - 1) : BRect();

  float x = windowWidth - margin;
  for (int32 i = CountButtons() - 1; i >= 0; --i) {
    float w = widths[size_t(i)];
    x -= w;
    fButtons[size_t(i)]->MoveTo(x, windowHeight - margin - buttonHeight);
    fButtons[size_t(i)]->ResizeTo(w - 1, buttonHeight - 1);
    x -= margin;
  }
  return windowHeight <= screenHeight && windowWidth <= screenWidth;
}

int32 BAlert::Go()
{
  if (fStarted)
    return -1;
  fStarted = true;
  std::shared_ptr<Outcome> outcome = fOutcome;
  const BMessenger self(this);
  {
    // Held until the loop runs, so that quitting the application cannot delete the alert
    // half-way through; it then closes the running alert, which answers -1.
    Lock();
    LayOut();
    Show();
    Unlock();
  }
  // From here on the alert may be gone at any moment; only the shared outcome and the messenger
  // are used (a message to a gone alert is refused, which is as good as closing it).
  if (be_app && be_app->IsClosingWindows()) {
    // The application is closing its windows and may be waiting for this thread's own window,
    // whose lock this thread holds while it waits here: nobody would ever answer.
    (void)self.SendMessage(kCloseUnanswered);
  }
  return outcome->Wait();
}

status_t BAlert::Go(BInvoker* invoker)
{
  if (fStarted)
    return B_ERROR;
  fStarted = true;
  fAsynchronous = true;
  if (invoker && invoker->Message()) {
    fReply = std::make_unique<BMessage>(*invoker->Message());
    fReplyTarget = invoker->Messenger();
    fReplyTimeout = invoker->Timeout();
  }
  LayOut();
  Show();
  return B_OK;
}

void BAlert::MessageReceived(BMessage* message)
{
  if (message->what == kButtonPressed) {
    ButtonPressed(message->GetInt32("which", -1));
    return;
  }
  if (message->what == kCloseUnanswered) {
    Quit();  // the destructor answers -1
    return;
  }
  BWindow::MessageReceived(message);
}

void BAlert::ButtonPressed(int32 index)
{
  if (index < 0 || index >= CountButtons())
    return;
  if (fAsynchronous) {
    if (fReply) {
      BMessage reply(*fReply);
      reply.AddInt32("which", index);
      fReplyTarget.SendMessage(&reply, static_cast<BHandler*>(nullptr), fReplyTimeout);
    }
  } else {
    fOutcome->Answer(index);
  }
  Quit();
}
