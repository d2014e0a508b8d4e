// Amounts and counts written the German way: "1.234,56 €", "12.345".
#pragma once

#include <cstdint>
#include <string>

// "1.234,56 €" (the blank before the sign a no-break space), "-0,50 €".
std::string GermanEuro(std::int64_t cents);
// "1.234,56": the amount without the sign.
std::string GermanAmount(std::int64_t cents);
// "12.345".
std::string GermanCount(std::int64_t count);
