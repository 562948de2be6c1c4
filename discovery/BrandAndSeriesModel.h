// The brand and series chosen in the picker: "0" stands for all brands or all series.
#pragma once

#include <string>

namespace app {

struct BrandAndSeriesModel {
  static constexpr char kAll[] = "0";
  std::string brandID = kAll;
  std::string brandName = "全部品牌";
  std::string seriesID = kAll;
  std::string seriesName = "全部车系";
};

}  // namespace app
