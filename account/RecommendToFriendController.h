// The page behind the more page's row "推荐给好友": a QR picture that leads to the app's download
// and, under it, a line for the friend to scan and the download link. The same for every dealer.
#pragma once

#include <memory>
#include <string>

#include "core/BaseViewController.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace app {

inline constexpr char kRecommendQRMessage[] = "扫描二维码下载多凡特手机版V3.0";

class RecommendToFriendController : public BaseViewController,
                                    public platform::TableViewDataSource,
                                    public platform::TableViewDelegate {
 public:
  static constexpr double kQRRowHeight = 320;
  std::string className() const override { return "RecommendToFriendController"; }

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  std::shared_ptr<platform::TableView> mainTableView() const { return mainTableView_; }
  std::shared_ptr<platform::TableViewCell> QRCell() const { return qrCell_; }
  std::shared_ptr<platform::ImageView> qrImageView() const { return qrImageView_; }
  std::shared_ptr<platform::Label> qrMessageLable() const { return qrMessageLable_; }
  std::shared_ptr<platform::Label> appUrlMessageLable() const { return appUrlMessageLable_; }

  int numberOfSectionsInTableView(platform::TableView& t) override;
  int numberOfRowsInSection(platform::TableView& t, int section) override;
  double heightForRowAtIndexPath(platform::TableView& t, platform::IndexPath path) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& t, platform::IndexPath path) override;

 private:
  void buildQRCell();
  void fillCell();

  std::shared_ptr<platform::TableView> mainTableView_;
  std::shared_ptr<platform::TableViewCell> qrCell_;
  std::shared_ptr<platform::ImageView> qrImageView_;
  std::shared_ptr<platform::Label> qrMessageLable_;
  std::shared_ptr<platform::Label> appUrlMessageLable_;
};

}  // namespace app
