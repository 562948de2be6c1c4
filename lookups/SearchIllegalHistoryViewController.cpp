#include "lookups/SearchIllegalHistoryViewController.h"

#include "core/store/KeyValueStoreManager.h"
#include "lookups/IllegalVehicleStoreModel.h"
#include "lookups/SearchIllegalResultViewController.h"
#include "lookups/SearhIllegalHistoryCell.h"
#include "platform/foundation/Dates.h"
#include "platform/foundation/Text.h"

#include "platform/ui/NavigationController.h"
#include "platform/foundation/WeakBind.h"

namespace app {

std::string SearchIllegalHistoryViewController::historyTable() const { return kIllegalVehicleTable; }

std::string SearchIllegalHistoryViewController::cellIdentifier() const { return kSearhIllegalHistoryCellIdentifier; }

void SearchIllegalHistoryViewController::registerCell(platform::TableView& table) {
  table.registerClass<SearhIllegalHistoryCell>(kSearhIllegalHistoryCellIdentifier);
}

double SearchIllegalHistoryViewController::cellHeight() const { return SearhIllegalHistoryCell::cellHeight(); }

std::string SearchIllegalHistoryViewController::dateText(const std::optional<std::string>& createDate) {
  return platform::DateFormatter("yyyy/MM/dd").stringFromDate(platform::doubleValue(createDate.value_or("0")));
}

void SearchIllegalHistoryViewController::fillCell(LookupHistoryCell& cell, const platform::Json& stored) {
  auto* row = dynamic_cast<SearhIllegalHistoryCell*>(&cell);
  if (!row) return;
  IllegalVehicleStoreModel record;
  record.reflectDataFromJsonObject(stored);
  row->setCarPlate(platform::format("%@%@", record.region.value_or(""), record.plateNumber.value_or("")));
  row->setCutPoint(platform::format("扣分：%@", record.totalCutScore.value_or("0")));
  row->setFine(platform::format("罚款：%@", record.totalFine.value_or("0")));
  row->setDate(platform::format("查询时间：%@", dateText(record.createDate)));
  row->setCity(platform::format("城市：%@", record.city.value_or("")));
  row->setUnHandledCount(platform::format("未处理：%@", record.unHandledCount.value_or("0")));
}

void SearchIllegalHistoryViewController::openRecord(const platform::Json& stored) {
  if (opening_) return;  // a row whose city rules are still being fetched opens first
  IllegalVehicleStoreModel record;
  record.reflectDataFromJsonObject(stored);
  auto model = std::make_shared<SearchIllegalModel>();
  model->carPlateArea = record.region;
  model->carPlateNumber = record.plateNumber;
  model->city = record.city;
  model->cityCode = record.cityCode;
  auto push = platform::weakBind(this, [](SearchIllegalHistoryViewController& page, std::shared_ptr<SearchIllegalModel> model) {
    page.opening_.reset();
    auto result = std::make_shared<SearchIllegalResultViewController>();
    result->setModel(std::move(model));
    if (auto nav = page.navigationController()) nav->pushViewController(result, true);
  });
  if (record.numbersAsSent == "1") {
    // What the query sent, each number as the dealer's own: the row asks again with exactly that.
    model->engineNumber = record.engineNumber;
    model->carRecognizeNumber = record.recognizeNumber;
    return push(std::move(model));
  }
  // A row kept before the numbers were stored as sent holds the form's numbers, hidden ones too:
  // the city's rule decides which go out, as the form would have; without the city list every
  // number goes out, as before.
  model->takeFromOldRecord(SearchIllegalModel::Entry::EngineNumber, record.engineNumber);
  model->takeFromOldRecord(SearchIllegalModel::Entry::RecognizeNumber, record.recognizeNumber);
  // The page holds the model while the list comes; the model's own request holds it no longer.
  opening_ = model;
  model->requestCityListWithCompletion([push, weak = std::weak_ptr<SearchIllegalModel>(model)] {
    if (auto fetched = weak.lock()) push(fetched);
  });
}

}  // namespace app
