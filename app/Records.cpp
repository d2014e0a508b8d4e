/*
 * Copies a product's fields into a message and back under the same keys, and frees a basket's
 * lines along with it.
 */
#include "app/Records.h"

#include "kit/app/Message.h"

void product_f::Archive(BMessage* msg) const
{
  msg->AddInt32("id", id);
  msg->AddString("name", name);
  msg->AddString("barcode", barcode);
  msg->AddString("comment", comment);
  msg->AddFloat("prize", prize);
  msg->AddInt32("supplies", supplies);
  msg->AddBool("valid", valid);
  msg->AddInt32("insertdate", insertdate);
}

// Leaves serial untouched, so a held product refilled in place still matches its entry in the
// guard.
void product_f::Instantiate(const BMessage* msg)
{
  msg->FindInt32("id", &id);
  msg->FindString("name", &name);
  msg->FindString("barcode", &barcode);
  msg->FindString("comment", &comment);
  msg->FindFloat("prize", &prize);
  msg->FindInt32("supplies", &supplies);
  msg->FindBool("valid", &valid);
  msg->FindInt32("insertdate", &insertdate);
}

basket_f::~basket_f()
{
  // BList frees only its own array of pointers, never the items.
  for (int32 i = 0; i < trades.CountItems(); i++)
    delete LineAt(i);
}
