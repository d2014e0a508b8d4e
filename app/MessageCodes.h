// The till's message vocabulary: every message code of its own, with the fields each carries.

#pragma once

#include "kit/app/AppDefs.h"
#include "kit/support/SupportDefs.h"

// Every code of the till's own begins with '&', and every one is defined here, so that no two
// can be alike (tests/app/ConstantsTest checks both, over the whole tree). A message that names
// a record ("product", "tradeinfo", "basket") carries its serial beside it ("product_serial",
// ...; see app/RecordMessage.h).
enum : uint32 {
  EDIT_PRODUCT = FourCC("&edp"),
  ADD_PRODUCT = FourCC("&adp"),
  SAVE_PRODUCT = FourCC("&spr"),
  UNVALID_PRODUCT = FourCC("&unv"),
  PRODUCT_INVOKED = FourCC("&piv"),
  ADD_TRADE = FourCC("&adt"),
  NUMBER_MODIFIED = FourCC("&nmf"),
  MAIN_MENU_MSG = FourCC("&MMM"),
  UPDATE_PRODUCT = FourCC("&upr"),
  BARCODE_ENTERED = FourCC("&bms"),
  ESCAPE_PRESSED = FourCC("&esc"),
  MANUAL_ENTER_REQUEST = FourCC("&mer"),
  INVALID_PRODUCT = FourCC("&f9d"),
  INVALID_REQUEST = FourCC("&inr"),
  SELL_PRODUCT = FourCC("&sep"),
  REMOVE_TRADE = FourCC("&rtr"),
  NEXT_BASKET = FourCC("&nba"),
  PREV_BASKET = FourCC("&pba"),
  SAVE_BASKET = FourCC("&sba"),
  UPDATE_BASKET = FourCC("&uba"),
  QUIT = FourCC("&qui"),
  SAVE_TRADE = FourCC("&str"),
  UPDATE_TRADE = FourCC("&upt"),
  TRADE_TIME_EXPIRED = FourCC("&tte"),
  // The application object's answers about storing: the basket of a SAVE_TRADE is committed
  // ("basket") or not ("basket", "error"); a product is stored or not ("error"), as the reply
  // to the editor's SAVE_PRODUCT or UNVALID_PRODUCT, or to the main window when a scan put a
  // withdrawn product back on sale; the export failed ("directory", "error").
  BASKET_SAVED = FourCC("&bsd"),
  BASKET_NOT_SAVED = FourCC("&bns"),
  PRODUCT_SAVED = FourCC("&psd"),
  PRODUCT_NOT_SAVED = FourCC("&pns"),
  EXPORT_FAILED = FourCC("&exf"),
  // The sales screen asks for the stored basket before the first one held (synchronous; the
  // reply's bool "loaded" tells whether one was put at the front of the basket list).
  LOAD_OLDER_BASKET = FourCC("&olb"),
  // The sales screen tells its window that an older basket could not be read ("error").
  HISTORY_NOT_READ = FourCC("&hnr"),
  // A backup failed (app/Backup.h): "directory" (string) where it was to go, "error" (string)
  // why. The window shows it as an alert.
  BACKUP_FAILED = FourCC("&bkf"),
  // The check after start-up found the database damaged (app/DamageCheck.h): "error" (string),
  // the German reason with what to do. The window shows it as an alert.
  DATABASE_DAMAGED = FourCC("&dmg"),
  // How far the day's end is (app/DayEndProgress.h): "text" (string) the German line,
  // "percent" (int32) 0 to 100; or, once it is over, "done" (bool) true.
  DAY_END_PROGRESS = FourCC("&dep"),
  // The shop link's thread tells the application object that it has news (products changed on
  // the server, or the link's state; app/shop/ShopLink.h): the application object then takes
  // them with TakeProducts and Status. The message has no fields.
  SHOP_NEWS = FourCC("&shn"),
  // The application object tells the window how the link stands: "connected" (bool), "waiting"
  // (int64, the sales not yet on the server) and "notice" (string, empty when there is nothing
  // to say).
  SHOP_STATUS = FourCC("&shs"),

  // Within one window, never sent to or by the application object. The product editor comes
  // to the front and takes the keys (ui/EditorGate.h).
  EDITOR_TO_FRONT = FourCC("&etf"),
  // The maintenance alert's answer to the main menu (ui/MainView.cpp).
  MAINTENANCE_ANSWER = FourCC("&MWA"),
  // The main window's save-notice timer; "save" (int64) is the save it was started for.
  SAVE_NOTICE_DUE = FourCC("&snd"),
};
