// A row of the notice list: the notice's text, dark while unread and lighter once read, over the
// time it was sent.
#pragma once

#include <memory>
#include <string>

#include "account/PushNotificationModel.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace app {

inline constexpr char kShortNoticeListCellIdentifier[] = "ShortNoticeListCellDef";

class ShortNoticeListCell : public platform::TableViewCell {
 public:
  ShortNoticeListCell();
  std::string className() const override { return "ShortNoticeListCell"; }

  void fillNoticeMsgCellWithModel(const PushNotificationModel& model);

  std::shared_ptr<platform::Label> pushMsgTitleLable() const { return title_; }
  std::shared_ptr<platform::Label> pushMsgTimeLable() const { return time_; }

  void layoutSubviews() override;

 private:
  std::shared_ptr<platform::Label> title_, time_;
};

}  // namespace app
