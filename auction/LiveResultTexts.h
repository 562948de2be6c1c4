// What the car page says when the marketplace refuses a live bid or a tender, by the refusal's
// code. Code -4 (too little deposit) opens the deposit alert instead of showing its text.
#pragma once

#include <cstdint>
#include <string>

namespace app {

// An unknown code gets the text of -6 (the price was outbid).
std::string differentDescriptionWithBidResult(int32_t code);
// An unknown code gets "投标返回异常".
std::string differentDescriptionWithTenderResult(int32_t code);

}  // namespace app
