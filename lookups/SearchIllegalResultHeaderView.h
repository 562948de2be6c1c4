// The header above a query's violations: the city they were recorded in.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace app {

class SearchIllegalResultHeaderView : public platform::View {
 public:
  static constexpr double kHeight = 40;

  SearchIllegalResultHeaderView();
  std::string className() const override { return "SearchIllegalResultHeaderView"; }
  void setCityString(const std::string& city) { cityLabel->setText(city); }

  std::shared_ptr<platform::Label> cityLabel;
};

}  // namespace app
