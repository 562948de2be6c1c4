// One row of the valuation form: its title and its content, which is the row's prompt until the
// dealer has chosen (isTips).
#pragma once

#include <string>

namespace app {

class CellMessageModel {
 public:
  std::string title;
  std::string content;
  bool isTips = true;
};

}  // namespace app
