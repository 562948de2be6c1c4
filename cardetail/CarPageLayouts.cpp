/*
 * Fills the layout registry that builds the car page's rows and headers by name. The public
 * function runs one template per view class, which stores a factory under that class's own layout
 * name. A factory call makes a new view, wakes it and hands it back as the single top-level
 * object, so no view exists until a layout is asked for.
 */
#include "cardetail/CarPageLayouts.h"

#include <memory>
#include <string>

#include "cardetail/BodyAndPainRepairImageCell.h"
#include "cardetail/CarDetailInBiddingCell.h"
#include "cardetail/CarDetailMyBoughtCell.h"
#include "cardetail/CarDetailMySoldCell.h"
#include "cardetail/CarGuideCell.h"
#include "cardetail/CarPhotoCell.h"
#include "cardetail/CarPhotoCellV3.h"
#include "cardetail/ConditionSummaryCell.h"
#include "cardetail/ImportantTipCellWithCentralizedPayment.h"
#include "cardetail/ImportantTipCellWithNonCentralizedPayment.h"
#include "cardetail/ImportantTipFreeLabelCell.h"
#include "cardetail/InnerDamageImageCell.h"
#include "cardetail/LevelDamageCell.h"
#include "cardetail/OtherDamgeEntryCell.h"
#include "cardetail/OuterDamageImageCell.h"
#include "cardetail/PayRulesEntryCell.h"
#include "cardetail/ReportInfoItemCell.h"
#include "cardetail/SaleServiceStatementCell.h"
#include "cardetail/SectionTitleView.h"
#include "cardetail/SkeletonDamageImageCell.h"
#include "cardetail/DamageSectionNoteCell.h"
#include "platform/ui/ViewController.h"

namespace app {

namespace {

// T needs a static kLayoutName, a default constructor and an awakeFromNib that can be called from
// here.
template <class T>
void registerOne() {
  platform::LayoutRegistry::registerLayout(T::kLayoutName, [] {
    platform::LayoutObjects objects;
    auto view = std::make_shared<T>();
    // Runs once the shared_ptr owns the view, because a constructor cannot yet hand out shared
    // ownership of its own object.
    view->awakeFromNib();
    objects.topLevel.push_back(view);
    return objects;
  });
}

}  // namespace

// A view class left out of this list gets no factory from here.
void registerCarPageLayouts() {
  registerOne<CarPhotoCell>();
  registerOne<CarPhotoCellV3>();
  registerOne<CarDetailInBiddingCell>();
  registerOne<CarDetailMyBoughtCell>();
  registerOne<CarDetailMySoldCell>();
  registerOne<SaleServiceStatementCell>();
  registerOne<ImportantTipCellWithNonCentralizedPayment>();
  registerOne<ImportantTipFreeLabelCell>();
  registerOne<ImportantTipCellWithCentralizedPayment>();
  registerOne<PayRulesEntryCell>();
  registerOne<SectionTitleView>();
  registerOne<ReportInfoItemCell>();
  registerOne<ConditionSummaryCell>();
  // None of the included headers bears this class's name; it arrives through one of the others.
  registerOne<SpecialNoteCell>();
  registerOne<LevelDamageCell>();
  registerOne<OtherDamgeEntryCell>();
  registerOne<SkeletonDamageImageCell>();
  registerOne<OuterDamageImageCell>();
  registerOne<InnerDamageImageCell>();
  registerOne<BodyAndPainRepairImageCell>();
  registerOne<CarGuideCell>();
}

}  // namespace app
