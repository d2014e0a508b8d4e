// The screen theme: the pages, keys, columns, timings, colours, fonts and texts of the till's screens.

#pragma once

#include "kit/support/GraphicsDefs.h"
#include "kit/support/SupportDefs.h"

// What the screens share and the application object never uses; the messages between them are
// in app/MessageCodes.h.

// Keys. PRE_POST_FIX is a raw key code (the "key" field of an unmapped key press); the others
// are the first byte of the character a key produces (the "byte" field).
constexpr int32 PRE_POST_FIX = 92;  // the scanner's framing key, sent before and after a barcode
constexpr int32 REMOVE_TRADE_KEY = 8;  // backspace
constexpr int32 PREV_BASKET_KEY = 28;  // left arrow
constexpr int32 NEXT_BASKET_KEY = 29;  // right arrow
constexpr int32 SAVE_BASKET_KEY = 32;  // space

// Pages of the main window's view stack.
constexpr int32 STACK_PRODUCT_VIEW = 0;
constexpr int32 STACK_SELL_VIEW = 1;
constexpr int32 STACK_MAIN_VIEW = 2;

// Pages of the sales screen: the welcome page and the sale page ...
constexpr int32 WELCOME_VIEW = 0;
constexpr int32 SELL_VIEW = 1;
// ... and the three status messages of the welcome page.
constexpr int32 STATUS_VIEW = 0;
constexpr int32 TRADE_SUCCESS_VIEW = 1;
constexpr int32 TRADE_ABORT_VIEW = 2;

// Actions of the main menu's entries.
constexpr int32 MAIN_MENU_PRODUCTS = 1;
constexpr int32 MAIN_MENU_SELL = 2;
constexpr int32 MAIN_MENU_EXIT = 3;

// Logical column numbers. The sale list and the product table both have a NAME_COLUMN and a
// PRIZE_COLUMN, at different positions, so each table's numbers live in their own namespace.
namespace sale_list {
constexpr int32 NUMBER_COLUMN = 0;
constexpr int32 NAME_COLUMN = 1;
constexpr int32 PRIZE_COLUMN = 2;
constexpr int32 SUM_COLUMN = 3;
}  // namespace sale_list

namespace product_table {
constexpr int32 NAME_COLUMN = 0;
constexpr int32 PRIZE_COLUMN = 1;
constexpr int32 SUPPLIES_COLUMN = 2;
}  // namespace product_table

// How long the thank-you or aborted message stays before the scan prompt returns.
constexpr bigtime_t kTimerTime = 5000000;

// Points, applied to a copy of the default font.
constexpr float FONT_SIZE = 30;
constexpr float FONT_SIZE_BIG = 60;

// Every colour of the till has alpha 0.
constexpr rgb_color kViewColor = make_color(20, 200, 0, 0);
constexpr rgb_color kBorderColor = make_color(20, 180, 0, 0);
constexpr rgb_color kModifiedColor = make_color(200, 200, 0, 0);
constexpr rgb_color kSavedColor = make_color(120, 200, 0, 0);
constexpr rgb_color kTradeSuccessColor = make_color(250, 150, 0, 0);
constexpr rgb_color kTradeAbortColor = make_color(240, 0, 0, 0);

inline constexpr const char* kScanString = "Bitte Produkt einscannen.";
inline constexpr const char* kSuccessString = "Vielen Dank fuer Ihren Kauf.";
inline constexpr const char* kAbortString = "Handel wurde abgebrochen.";
inline constexpr const char* kIntroString = "Verkauf vom ";
inline constexpr const char* kSumString = "Summe = ";
// Alerts when storing or the export fails; the reason follows the text.
inline constexpr const char* kBasketNotSavedString = "Der Verkauf konnte nicht gespeichert werden: ";
inline constexpr const char* kProductNotSavedString = "Das Produkt konnte nicht gespeichert werden: ";
inline constexpr const char* kHistoryNotReadString = "Der fruehere Verkauf konnte nicht gelesen werden: ";
// The export directory, then the reason.
inline constexpr const char* kExportFailedFormat = "Die Tabellen konnten nicht nach %s geschrieben werden: %s";
// The backup directory, then the reason.
inline constexpr const char* kBackupFailedFormat = "Die Datenbank konnte nicht nach %s gesichert werden: %s";
