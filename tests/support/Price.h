// Prices for tests, written as the decimal amounts they stand for.
#pragma once

#include "app/Money.h"

// The amount nearest to value, to the cent: Price(2.5) is 2.50.
inline Money Price(double value)
{
  return Money::FromDouble(value);
}
