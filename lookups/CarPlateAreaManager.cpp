/*
 * Holds the province marks in a function-local static, so the returned reference stays valid while
 * the program runs.
 */
#include "lookups/CarPlateAreaManager.h"

namespace app {

const std::vector<std::string>& CarPlateAreaManager::allAreas() {
  static const std::vector<std::string> areas = {
      "京", "沪", "浙", "苏", "粤", "鲁", "晋", "冀",  //
      "豫", "川", "渝", "辽", "吉", "黑", "皖", "鄂",  //
      "湘", "赣", "闽", "陕", "甘", "宁", "蒙", "津",  //
      "贵", "云", "桂", "琼", "青", "新", "藏",
  };
  return areas;
}

}  // namespace app
