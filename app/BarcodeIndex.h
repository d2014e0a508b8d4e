// BarcodeIndex: finds a held product by its barcode through one pointer and hash per product.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

struct product_f;

// An open-addressing table of product pointers. The key is read from the product's own barcode
// at every look-up, so a product costs no node and no copy of its barcode: at 100,000 products a
// map of copied keys cost a fifth of the start-up. A product's barcode must keep its value while
// it is indexed (the till finds a product by its barcode and never gives it another); products
// are never taken out, as the till never forgets one while it runs.
class BarcodeIndex {
 public:
  // Room for `count` products without growing.
  void Reserve(size_t count);
  // Indexes the product under its barcode unless one with the same barcode is indexed: the
  // first keeps it, as a walk of the product list from the front would find.
  void Add(product_f* product);
  // The product indexed under exactly this barcode, or null.
  product_f* Find(std::string_view barcode) const;
  size_t Count() const { return fCount; }

 private:
  struct Slot {
    size_t hash = 0;
    product_f* product = nullptr;
  };

  void Rehash(size_t slotCount);
  size_t Place(size_t hash) const;  // the first slot of the probe for this hash
  size_t Next(size_t slot) const;   // the slot after it, round the end

  std::vector<Slot> fSlots;  // at most three quarters full, or empty
  size_t fCount = 0;
};
