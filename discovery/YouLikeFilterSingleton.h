// The dealer's subscription condition as the app last received it, shared by the subscribed-cars
// list (which replaces it from its first pages) and the condition editor (which edits it in place).
#pragma once

#include <memory>

#include "discovery/ChooseCarSelectionsModel.h"

namespace app {

class YouLikeFilterSingleton {
 public:
  static YouLikeFilterSingleton& sharedInstance();

  const std::shared_ptr<ChooseCarSelectionsModel>& model() const { return model_; }
  void setModel(std::shared_ptr<ChooseCarSelectionsModel> model) {
    model_ = model ? std::move(model) : std::make_shared<ChooseCarSelectionsModel>();
  }

 private:
  friend class AppContext;
  YouLikeFilterSingleton() = default;
  std::shared_ptr<ChooseCarSelectionsModel> model_ = std::make_shared<ChooseCarSelectionsModel>();
};

}  // namespace app
