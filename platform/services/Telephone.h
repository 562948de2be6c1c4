// Calling a telephone number. Numbers come from servers and settings as typed by people, with
// spaces, brackets and words around them; only the characters a dialler understands go into
// the link.
#pragma once

#include <string>

namespace platform {

// "tel://" followed by the dialable characters of `number` (digits, '+', '-', '*', '#', ',' and
// ';') in their order; "" when it has no digit (punctuation alone dials nothing).
std::string telephoneLink(const std::string& number);

// Opens telephoneLink(number) through the environment's URL opener and answers the opener's
// verdict. Nothing dialable: nothing is opened, false.
bool callTelephone(const std::string& number);

}  // namespace platform
