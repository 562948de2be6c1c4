// One box of the grid form of a record row: a bordered view holding one centred label.
#pragma once

#include <memory>

#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace app {

class DepositRecordGridView : public platform::View {
 public:
  DepositRecordGridView();
  std::string className() const override { return "DepositRecordGridView"; }
  const std::shared_ptr<platform::Label>& contentLable() const { return contentLable_; }
  void layoutSubviews() override;

 private:
  std::shared_ptr<platform::Label> contentLable_;
};

}  // namespace app
