// Selling and baskets: the handlers behind a scan, a typed count, a removed line, a basket save,
// and quitting.

#include <unistd.h>

#include <string>

#include "app/Constants.h"
#include "app/Stock.h"
#include "app/TradeApp.h"
#include "kit/kernel/OS.h"
#include "kit/kernel/Shutdown.h"
#include "kit/kernel/image.h"
#include "kit/support/Debug.h"
#include "kit/support/Locker.h"

extern char** environ;

namespace {

// A trade that has never reached the database carries this id; a save inserts it.
constexpr int32 kNotStored = -1;

}  // namespace

void TradeApp::SellProduct(const BString& barcode, int32 tradetime)
{
  product_f* product = FindProduct(barcode);
  if (product == nullptr) {
    product_f unknown;
    unknown.barcode = barcode;
    unknown.prize = 0;
    const bool sellAfterSave = true;
    windowSide->OpenProductEditor(BRect(150, 200, 700, 700), "edit product", &unknown, sellAfterSave,
                                  windowSide->InitTradeTime());
    return;
  }

  if (!product->valid) {
    {
      BAutolock lock(guard.Lock());
      product->valid = true;
    }
    InsertProductToDatabase(product);
  }

  BAutolock lock(guard.Lock());
  basket_f* basket = FindBasket(tradetime);
  if (basket == nullptr)
    basket = AdoptNewBasket(tradetime);

  trade_info* line = FindTrade(product->id, basket);
  if (line == nullptr) {
    auto* trade = new trade_f;
    trade->id = kNotStored;
    trade->productid = product->id;
    trade->prize = product->prize;
    trade->date = tradetime;
    trade->number = 1;
    tradesList.AddItem(trade);

    line = new trade_info;
    line->trade = trade;
    line->product = product;
    line->basket = basket;
    line->state = TRADE_STATE_ADD;
    line->savedNumber = 0;
    basket->trades.AddItem(line);
    guard.TrackLine(line);

    basket->sum += trade->prize;
    basket->saved = false;
    Announce(ADD_TRADE, "tradeinfo", line);
  } else if (line->state == TRADE_STATE_REMOVE) {
    line->state = TRADE_STATE_UPDATE;
    line->trade->number = 1;
    basket->sum += line->trade->prize;
    basket->saved = false;
    Announce(ADD_TRADE, "tradeinfo", line);
  } else {
    line->trade->number += 1;
    if (line->state != TRADE_STATE_ADD)
      line->state = TRADE_STATE_UPDATE;
    basket->sum += line->trade->prize;
    basket->saved = false;
    Announce(UPDATE_TRADE, "tradeinfo", line);
  }
}

void TradeApp::UpdateTrade(trade_info* line, int32 number)
{
  BAutolock lock(guard.Lock());
  trade_f* trade = line->trade;
  basket_f* basket = line->basket;
  basket->sum -= trade->number * trade->prize;
  basket->sum += number * trade->prize;
  trade->number = static_cast<uint32>(number);
  if (line->state != TRADE_STATE_ADD)
    line->state = TRADE_STATE_UPDATE;
  basket->saved = false;
  Announce(UPDATE_TRADE, "tradeinfo", line);
}

void TradeApp::RemoveTrade(trade_info* line)
{
  BAutolock lock(guard.Lock());
  trade_f* trade = line->trade;
  basket_f* basket = line->basket;
  line->state = TRADE_STATE_REMOVE;
  basket->sum -= trade->number * trade->prize;
  basket->saved = false;
  trade->number = 0;
  Announce(UPDATE_BASKET, nullptr, nullptr);
}

// The store is called without the guard's lock: the records it reads change only in this
// thread, and a window thread should not wait for the disk.
void TradeApp::SaveBasket(basket_f* basket)
{
  int32 index = 0;
  while (index < basket->trades.CountItems()) {
    trade_info* line = basket->LineAt(index);
    trade_f* trade = line->trade;
    product_f* product = line->product;
    bool lineDropped = false;

    _debugPrintf("save : product id = %i \n", trade->productid);

    const bool neverStored = trade->id == kNotStored;
    switch (line->state) {
      case TRADE_STATE_ADD:
      case TRADE_STATE_UPDATE:
        if (line->state == TRADE_STATE_ADD || neverStored) {
          // A new line, or one that was removed and scanned again before it was ever stored.
          int32 newId = stock->AddTrade(*trade);
          BAutolock lock(guard.Lock());
          trade->id = newId;
        } else {
          stock->UpdateTrade(static_cast<unsigned int>(trade->id), *trade);
        }
        {
          BAutolock lock(guard.Lock());
          product->supplies -= static_cast<int32>(trade->number) - static_cast<int32>(line->savedNumber);
          line->savedNumber = trade->number;
          line->state = TRADE_STATE_NONE;
        }
        stock->UpdateProduct(static_cast<unsigned int>(trade->productid), *product);
        break;

      case TRADE_STATE_REMOVE:
        // A line that never reached the database leaves without a trace there; savedNumber is
        // only non-zero for one whose insert failed, and that count did leave the stock.
        if (!neverStored)
          stock->RemoveTrade(static_cast<unsigned int>(trade->id));
        if (!neverStored || line->savedNumber != 0) {
          {
            BAutolock lock(guard.Lock());
            product->supplies += static_cast<int32>(line->savedNumber);
          }
          stock->UpdateProduct(static_cast<unsigned int>(trade->productid), *product);
        }
        {
          BAutolock lock(guard.Lock());
          DropLine(basket, index);
        }
        lineDropped = true;
        break;

      default:
        break;
    }

    Announce(UPDATE_PRODUCT, "product", product);
    {
      BAutolock lock(guard.Lock());
      basket->saved = true;
    }
    if (!lineDropped)
      ++index;
  }

  if (basket->trades.IsEmpty()) {
    BAutolock lock(guard.Lock());
    DropBasket(basket);
  }
}

void TradeApp::HandleQuit()
{
  if (!BackUpBeforeQuit())
    return;
  ExportTable();
  if (settings.shutdownOnExit)
    ShutDownComputer();
  PostMessage(B_QUIT_REQUESTED);
}

void TradeApp::ShutDownComputer()
{
  const std::string program = kit::ShutdownProgram();
  const char* arguments[] = {program.c_str(), nullptr};
  thread_id process = load_image(1, arguments, const_cast<const char**>(environ));
  if (process >= 0) {
    status_t exitValue = 0;
    wait_for_thread(process, &exitValue);
  }
  _debugPrintf("shutdown\n");
}
