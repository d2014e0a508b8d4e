// ProductIdIndex: finds a held product by its id in one sorted array of ids and pointers.
#pragma once

#include <cstddef>
#include <vector>

#include "kit/support/SupportDefs.h"

struct product_f;

// The products sorted by id, sixteen bytes each. The store hands its products over in id order
// and a new product gets a higher id than all before it, so adding one appends it; at 100,000
// products a hash map cost a node allocation each and twice the memory. A product's id must keep
// its value while it is indexed; products are never taken out, as the till never forgets one
// while it runs.
class ProductIdIndex {
 public:
  // Room for `count` more products without growing.
  void Reserve(size_t count);
  // Indexes the product under its id unless one with the same id is indexed: the first keeps
  // it, as a walk of the product list from the front would find.
  void Add(product_f* product);
  // The product indexed under this id, or null.
  product_f* Find(int32 id) const;
  // Marks every product indexed so far as one the store held at start-up (the only ones that can
  // have lines in the stored history), and FindStored the product indexed under this id when it
  // is one of those, or null.
  void MarkAllStored();
  product_f* FindStored(int32 id) const;
  size_t Count() const { return fEntries.size(); }

 private:
  struct Entry {
    int32 id;
    bool stored;  // in the room the pointer's alignment leaves: still sixteen bytes
    product_f* product;
  };

  std::vector<Entry> fEntries;  // ascending ids, each once
};
