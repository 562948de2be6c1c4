// The footer under each section of the car page: a plain view, laid out by its layout file.
#pragma once

#include <string>

#include "platform/ui/View.h"

namespace app {

class AuctionPageFooterView : public platform::View {
 public:
  static constexpr char kLayoutName[] = "AuctionPageFooterView";
  std::string className() const override { return "AuctionPageFooterView"; }
};

}  // namespace app
