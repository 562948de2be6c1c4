// The photo strip of a car with a version 3 report: one photo across the width at a time, in
// three groups around the main photo (procedure photos to its left, condition photos to its right,
// configuration photos in a list of their own), with group buttons, captions and counters, the
// car's grade and flood badges on the main photo, and damage markers on the condition photos.
//
// Items of the combined list (collection type 0), with P procedure and C condition photos:
// 0..P-1 the procedure photos from the last to the first, P the main photo, P+1..P+C the condition
// photos. The configuration list (type 2): the main photo, then the configuration photos.
// A group button whose group is empty does nothing.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cardetail/DamageImageModel.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace app {

class CarPhotoCellV3 : public platform::TableViewCell,
                       public platform::CollectionViewDataSource,
                       public platform::CollectionViewDelegate {
 public:
  static constexpr char kLayoutName[] = "CarPhotoCellV3";
  using Models = std::vector<std::shared_ptr<DamageImageModel>>;
  // H: two thirds of the screen width.
  static double cellHeight();
  CarPhotoCellV3();
  std::string className() const override { return "CarPhotoCellV3"; }
  void awakeFromNib() override;

  // ---- what the car page gives ----
  unsigned long collectionType() const { return collectionType_; }
  void setCollectionType(unsigned long type);
  bool isNeedPutMainPicCenter() const { return isNeedPutMainPicCenter_; }
  void setIsNeedPutMainPicCenter(bool flag);
  void setProcedurePicArray(Models models) { procedurePicArray_ = std::move(models); }
  void setConditionPicArray(Models models) { conditionPicArray_ = std::move(models); }
  void setConfigPicArray(Models models) { configPicArray_ = std::move(models); }
  void setProcedureAndConditionArray(Models models) { procedureAndConditionArray_ = std::move(models); }
  void setCarLevel(std::string level) { carLevel_ = std::move(level); }
  void setIsWater(bool water) { isWater_ = water; }
  void setCloseWordFlagArray(std::vector<std::string> flags) { closeWordFlagArray_ = std::move(flags); }
  const std::vector<std::string>& closeWordFlagArray() const { return closeWordFlagArray_; }
  void setTapImageBlock(std::function<void(long item, unsigned long type)> b) { tapImageBlock_ = std::move(b); }
  void setCloseWordBlock(std::function<void(long item, unsigned long type)> b) { closeWordBlock_ = std::move(b); }
  void setChangeCollectionType(std::function<void(unsigned long)> b) { changeCollectionType_ = std::move(b); }
  void setChangeIsNeedPutMainPicCenter(std::function<void(bool)> b) { changeIsNeedPutMainPicCenter_ = std::move(b); }

  // ---- operations ----
  void reloadCollectionView();
  void updateFunctionButtonTitle();
  void updateCarLevelAndWater();
  void updateDamagePointAndCloseButtonTitle(const std::string& state);
  long getCurrentImageItem() const;
  // Follows a browser: `index` is a photo's place within its group.
  void scrollToImageAtIndex(long index);
  void showOrHiddenButtonIfIsHomeImage(bool home);

  void leftProcedureButtonClicked();
  void upConfigButtonClicked();
  void rightConditionButtonClicked();
  void backToHomeButtonClicked();
  void closeAllWordButtonClicked();

  // ---- views ----
  std::shared_ptr<platform::CollectionView> imageCollectionView() const { return imageCollectionView_; }
  std::shared_ptr<platform::Button> levelView() const { return levelView_; }
  std::shared_ptr<platform::Button> waterView() const { return waterView_; }
  std::shared_ptr<platform::Button> leftProcedureButton() const { return leftProcedureButton_; }
  std::shared_ptr<platform::Button> upConfigButton() const { return upConfigButton_; }
  std::shared_ptr<platform::Button> rightConditionButton() const { return rightConditionButton_; }
  std::shared_ptr<platform::Button> backToHomeButton() const { return backToHomeButton_; }
  std::shared_ptr<platform::Button> closeAllWordButton() const { return closeAllWordButton_; }
  std::shared_ptr<platform::View> bottumView() const { return bottumView_; }
  std::shared_ptr<platform::Label> bottumDetailLabel() const { return bottumDetailLabel_; }
  std::shared_ptr<platform::Label> bottumNumLabel() const { return bottumNumLabel_; }
  void layoutSubviews() override;

  // ---- collection view ----
  int numberOfItemsInSection(platform::CollectionView& view, int section) override;
  std::shared_ptr<platform::CollectionViewCell> cellForItemAtIndexPath(platform::CollectionView& view,
                                                                       platform::IndexPath path) override;
  void didSelectItemAtIndexPath(platform::CollectionView& view, platform::IndexPath path) override;
  void didEndDisplayingCell(platform::CollectionView& view, platform::CollectionViewCell& cell,
                            platform::IndexPath path) override;
  void scrollViewDidEndDecelerating(platform::ScrollView& view) override;

 private:
  long procedureCount() const { return static_cast<long>(procedurePicArray_.size()); }
  long conditionCount() const { return static_cast<long>(conditionPicArray_.size()); }
  long configCount() const { return static_cast<long>(configPicArray_.size()); }
  std::string flagAt(long item) const;
  std::shared_ptr<DamageImageModel> combinedAt(long item) const;
  void scrollToItem(long item, bool animated);
  void attach();

  unsigned long collectionType_ = 0;
  bool isNeedPutMainPicCenter_ = false;
  Models procedurePicArray_;
  Models conditionPicArray_;
  Models configPicArray_;
  Models procedureAndConditionArray_;
  std::string carLevel_;
  bool isWater_ = false;
  std::vector<std::string> closeWordFlagArray_;
  std::function<void(long, unsigned long)> tapImageBlock_;
  std::function<void(long, unsigned long)> closeWordBlock_;
  std::function<void(unsigned long)> changeCollectionType_;
  std::function<void(bool)> changeIsNeedPutMainPicCenter_;

  std::shared_ptr<platform::CollectionView> imageCollectionView_;
  std::shared_ptr<platform::Button> levelView_;
  std::shared_ptr<platform::Button> waterView_;
  std::shared_ptr<platform::Button> leftProcedureButton_;
  std::shared_ptr<platform::Button> upConfigButton_;
  std::shared_ptr<platform::Button> rightConditionButton_;
  std::shared_ptr<platform::Button> backToHomeButton_;
  std::shared_ptr<platform::Button> closeAllWordButton_;
  std::shared_ptr<platform::View> bottumView_;
  std::shared_ptr<platform::Label> bottumDetailLabel_;
  std::shared_ptr<platform::Label> bottumNumLabel_;
  bool attached_ = false;
};

}  // namespace app
