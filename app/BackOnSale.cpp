// Putting a withdrawn product back on sale: the product as stored then, and the request for it.

#include "app/BackOnSale.h"
#include "app/MessageCodes.h"


bool IsWithdrawn(const product_f& product)
{
  return !product.valid;
}

product_f BackOnSale(const product_f& withdrawn)
{
  product_f onSale = withdrawn;
  onSale.valid = true;
  return onSale;
}

BMessage BackOnSaleRequest(const product_f& withdrawn)
{
  BMessage request(SAVE_PRODUCT);
  BackOnSale(withdrawn).Archive(&request);
  return request;
}
