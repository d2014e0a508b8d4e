// The rule for a scanned product that was withdrawn from sale: it goes back on sale first.

#pragma once

#include "app/Records.h"
#include "kit/app/Message.h"

// A product withdrawn from sale (not valid) that is scanned goes back on sale before anything
// else happens to it: the sales screen then sells it, the product overview opens it in the
// editor. Back on sale means stored valid again, with everything else as it was; the record
// itself changes only once the store has taken it.

// Whether a scan of product puts it back on sale first.
bool IsWithdrawn(const product_f& product);

// The product as it is stored once back on sale.
product_f BackOnSale(const product_f& withdrawn);

// The request that asks the application object to put it back on sale: SAVE_PRODUCT with the
// archive of BackOnSale(withdrawn).
BMessage BackOnSaleRequest(const product_f& withdrawn);
