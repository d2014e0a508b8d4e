// Dumping a database and the application object's records as text.

#include "tests/support/WorldSnapshot.h"

#include "app/Records.h"
#include "app/TradeApp.h"
#include "kit/support/Locker.h"
#include "tests/support/DatabaseRows.h"

// Turns the stored rows and the records in memory into plain text, so that two states can be
// compared as strings. Rows are ordered by id, which keeps equal contents equal in text, and each
// value is followed by a bar. The snapshot starts with this dump and then adds the application's
// lists.
std::string DatabaseDump(const std::string& databaseFile)
{
  std::string text;
  for (const char* table : {"products", "trades"})
    for (auto& row : QueryRows(databaseFile, std::string("SELECT * FROM ") + table + " ORDER BY id")) {
      for (auto& value : row)
        text += value + "|";
      text += "\n";
    }
  return text;
}

std::string WorldSnapshot(TradeApp& app, const std::string& databaseFile)
{
  std::string text = DatabaseDump(databaseFile);
  // Held until the return, so counts, baskets and products come from one moment; the database was
  // read before it.
  BAutolock lock(app.Guard().Lock());
  text += "products " + std::to_string(app.ProductsList().CountItems()) + " trades " +
          std::to_string(app.TradesList().CountItems()) + "\n";
  for (int32 i = 0; i < app.BasketsList().CountItems(); ++i) {
    auto* basket = static_cast<basket_f*>(app.BasketsList().ItemAt(i));
    // A saved basket 3 of 250 cents with one line of number 2 and state 0 reads "3 250 s 2/0".
    text += std::to_string(basket->id) + " " + std::to_string(basket->sum.Cents()) + " " + (basket->saved ? "s" : "u");
    for (int32 j = 0; j < basket->trades.CountItems(); ++j) {
      trade_info* line = basket->LineAt(j);
      // Appended piece by piece: GCC 12 warns wrongly (-Wrestrict) about " " + a temporary string.
      text += ' ';
      text += std::to_string(line->trade->number) + "/" + std::to_string(line->state);
    }
    text += "\n";
  }
  for (int32 i = 0; i < app.ProductsList().CountItems(); ++i) {
    auto* product = static_cast<product_f*>(app.ProductsList().ItemAt(i));
    text += std::string(product->barcode.String()) + " " + std::to_string(product->supplies) + " " +
            (product->valid ? "v" : "w") + "\n";
  }
  return text;
}

