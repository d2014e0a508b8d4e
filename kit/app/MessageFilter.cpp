// BMessageFilter's construction and its default, which lets every message pass.

#include "kit/app/MessageFilter.h"

BMessageFilter::BMessageFilter(message_delivery /*delivery*/, message_source /*source*/) {}

BMessageFilter::BMessageFilter(message_delivery /*delivery*/, message_source /*source*/, uint32 what)
  : fWhat(what), fFiltersAnyCommand(false)
{
}

BMessageFilter::BMessageFilter(uint32 what) : fWhat(what), fFiltersAnyCommand(false) {}

BMessageFilter::~BMessageFilter() = default;

filter_result BMessageFilter::Filter(BMessage* /*message*/, BHandler** /*target*/)
{
  return B_DISPATCH_MESSAGE;
}
