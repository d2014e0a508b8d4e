// The product archive.

#include "app/Records.h"

#include "app/RecordMessage.h"

#include "kit/app/Message.h"

// Turns a product into message fields and back; both methods must use the same keys, since the
// reader passes over a key it cannot find without an error.
void product_f::Archive(BMessage* msg) const
{
  msg->AddInt32("id", id);
  msg->AddString("name", name);
  msg->AddString("barcode", barcode);
  msg->AddString("comment", comment);
  msg->AddFloat("prize", static_cast<float>(prize.ToDouble()));
  msg->AddInt32("supplies", supplies);
  msg->AddBool("valid", valid);
  AddTime(*msg, "insertdate", insertdate);
  msg->AddInt64("prize_cents", prize.Cents());
}

void product_f::Instantiate(const BMessage* msg)
{
  msg->FindInt32("id", &id);
  msg->FindString("name", &name);
  msg->FindString("barcode", &barcode);
  msg->FindString("comment", &comment);
  int64 cents = 0;
  float approximate = 0;
  // The exact cents win when present, as a float this large moves in steps of 1/64: 131072.01 is
  // held as 131072.015625 and would come back as 131072.02.
  if (msg->FindInt64("prize_cents", &cents) == B_OK)
    prize = Money::FromCents(cents);
  else if (msg->FindFloat("prize", &approximate) == B_OK)
    prize = Money::FromDouble(approximate);
  msg->FindInt32("supplies", &supplies);
  msg->FindBool("valid", &valid);
  FindTime(*msg, "insertdate", &insertdate);
}
