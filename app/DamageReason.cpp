// The German words for damage found in the database, with what to do about it.

#include "app/DamageReason.h"

namespace {

constexpr const char* kDamaged = "die Datenbank ist beschädigt (";

}  // namespace

std::string DamageReason(const std::string& fault, const std::string& newestCopy)
{
  return kDamaged + fault + "). Bitte die Kasse beenden und " +
         (newestCopy.empty() ? std::string("die Datenbank aus einer Sicherung zurückspielen.")
                             : "die neueste gute Sicherung zurückspielen: " + newestCopy);
}

bool IsDamageReason(const std::string& reason)
{
  return reason.starts_with(kDamaged);
}
