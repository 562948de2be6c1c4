// The "版本信息" page: the installed version with its release notes and, when the update host
// offers a newer release, a second row with the latest version and its notes above an update
// button that opens the in-house install link. It asks the version service once per load and
// keeps the answer in the user defaults, where the more page keeps the same answer.
#pragma once

#include <memory>
#include <string>

#include "core/BaseViewController.h"
#include "platform/foundation/Json.h"
#include "platform/ui/Control.h"
#include "platform/ui/TableView.h"

namespace app {

// The answer of the version query as the user defaults keep it (texts).
inline constexpr char kVersionVersionKey[] = "version_version";
inline constexpr char kVersionUpdateInfoKey[] = "version_updateInfo";
inline constexpr char kVersionPreVersionInfoKey[] = "version_preVersionInfo";
inline constexpr char kVersionSizeKey[] = "version_size";
inline constexpr char kVersionLastVersionKey[] = "version_lastVersion";
inline constexpr char kVersionHaveNewVersionKey[] = "version_haveNewVersion";  // "1" or "0"

// Writes the six "version_" keys from an answer of the version query and saves them at once.
void storeVersionQueryAnswer(bool isNewer, const platform::Json& info);

class VersionMessageController : public BaseViewController,
                                 public platform::TableViewDataSource,
                                 public platform::TableViewDelegate {
 public:
  static constexpr double kUpdateAreaHeight = 109;

  VersionMessageController();
  std::string className() const override { return "VersionMessageController"; }

  std::shared_ptr<platform::TableView> mainTableView() const { return mainTableView_; }
  std::shared_ptr<platform::TableViewCell> currentVersionMessageCell() const { return currentCell_; }
  std::shared_ptr<platform::Label> currentVersionLable() const { return currentVersionLabel_; }
  std::shared_ptr<platform::Label> currentVersionMessageLable() const { return currentMessageLabel_; }
  std::shared_ptr<platform::TableViewCell> latestVersionMessageCell() const { return latestCell_; }
  std::shared_ptr<platform::Label> latestVersionLable() const { return latestVersionLabel_; }
  std::shared_ptr<platform::Label> latestVersionMessageLable() const { return latestMessageLabel_; }
  std::shared_ptr<platform::View> footView() const { return footView_; }
  std::shared_ptr<platform::Button> updataVersionButton() const { return updateButton_; }
  std::shared_ptr<platform::View> updataVersionView() const { return updateView_; }
  bool haveNewVersion() const { return haveNewVersion_; }
  // The update area's height (its layout gives it 109 points until an answer sets it).
  double updataViewHeight() const { return updateView_ ? updateView_->frame().height() : 0; }

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  void getNewVersionMessageRequest();
  void updataConfigUI();
  void clickUpdataVersion();
  void updataApp();
  // Fills row 0 (type 0, the installed version) or row 1 (type 1, the latest).
  void fillVersionMessageCellWithType(int type);
  double getCellHeight(int type);

  int numberOfRowsInSection(platform::TableView& t, int section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& t, platform::IndexPath path) override;
  double heightForRowAtIndexPath(platform::TableView& t, platform::IndexPath path) override;

 private:
  void setUpdateAreaHeight(double height);
  void setTableSepatorEdgeInset();

  std::shared_ptr<platform::TableView> mainTableView_;
  std::shared_ptr<platform::TableViewCell> currentCell_, latestCell_;
  std::shared_ptr<platform::Label> currentVersionLabel_, currentMessageLabel_;
  std::shared_ptr<platform::Label> latestVersionLabel_, latestMessageLabel_;
  std::shared_ptr<platform::View> footView_, updateView_;
  std::shared_ptr<platform::Button> updateButton_;
  bool haveNewVersion_ = false;
};

}  // namespace app
