#include "platform/services/Telephone.h"

#include "platform/foundation/Environment.h"

namespace platform {

namespace {

bool isDialable(char c) {
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '*' || c == '#' || c == ',' ||
         c == ';';
}

}  // namespace

std::string telephoneLink(const std::string& number) {
  std::string dialled;
  bool hasDigit = false;
  for (char c : number) {
    if (!isDialable(c)) continue;
    dialled += c;
    hasDigit = hasDigit || (c >= '0' && c <= '9');
  }
  return hasDigit ? "tel://" + dialled : std::string();
}

bool callTelephone(const std::string& number) {
  const std::string link = telephoneLink(number);
  if (link.empty()) return false;
  return environment().openURL(link);
}

}  // namespace platform
