// Posting requests to the running till on the stocked world and reading back what it stored.

#include "tests/support/TillFixture.h"

#include <cstdlib>

#include "tests/support/DatabaseRows.h"

// Runs a till on a database that is filled before the till opens it; the member order dir, world,
// till ensures this, and destruction runs the other way round. Do waits until its request is
// handled, NewMessages keeps its place in the message log in fSeen, and the Stored helpers query
// the database file instead of the till's own records.
StockedTillTest::StockedTillTest() : world(dir.DatabaseFile()), till(dir.Path())
{
  fSeen = till.SentMessages().size();
}

void StockedTillTest::Do(const BMessage& message)
{
  till.Post(message);
  till.Sync();
}

std::vector<BMessage> StockedTillTest::NewMessages()
{
  std::vector<BMessage> all = till.SentMessages();
  std::vector<BMessage> fresh(all.begin() + static_cast<std::ptrdiff_t>(fSeen), all.end());
  // Moves the mark to the end of the log, so a second call with nothing sent in between returns an
  // empty list.
  fSeen = all.size();
  return fresh;
}

std::vector<std::string> StockedTillTest::StoredNumbers(int32 date, int32 productId) const
{
  std::vector<std::string> numbers;
  for (auto& row : QueryRows(dir.DatabaseFile(), "SELECT number FROM trades WHERE date=" + std::to_string(date) +
                                                   " AND productid=" + std::to_string(productId) + " ORDER BY id"))
    numbers.push_back(row.at(0));
  return numbers;
}

int32 StockedTillTest::StoredSupplies(int32 productId) const
{
  return std::atoi(
    QueryValue(dir.DatabaseFile(), "SELECT supplies FROM products WHERE id=" + std::to_string(productId)).c_str());
}

std::string StockedTillTest::StoredValue(const std::string& sql) const
{
  return QueryValue(dir.DatabaseFile(), sql);
}

std::vector<uint32> CodesOf(const std::vector<BMessage>& messages)
{
  std::vector<uint32> codes;
  for (const BMessage& message : messages)
    codes.push_back(message.what);
  return codes;
}
