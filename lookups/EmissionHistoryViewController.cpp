/*
 * Supplies the emission-specific parts of the history list: its table, its cell class, the row
 * text and what a tap opens. Stored JSON is parsed afresh into a record both when a row is filled
 * and when it is opened, so no parsed copy is kept here.
 */
#include "lookups/EmissionHistoryViewController.h"

#include "core/store/KeyValueStoreManager.h"
#include "lookups/EmissionHistoryCell.h"
#include "lookups/EmissionResultViewController.h"
#include "lookups/VehicleEmissionStoreModel.h"

#include "platform/ui/NavigationController.h"

namespace app {

std::string EmissionHistoryViewController::historyTable() const { return kVehicleEmissionTable; }

std::string EmissionHistoryViewController::cellIdentifier() const { return kEmissionHistoryCellIdentifier; }

void EmissionHistoryViewController::registerCell(platform::TableView& table) {
  table.registerClass<EmissionHistoryCell>(kEmissionHistoryCellIdentifier);
}

double EmissionHistoryViewController::cellHeight() const { return EmissionHistoryCell::cellHeight(); }

std::string EmissionHistoryViewController::carModelNameOf(const platform::Json& stored) {
  VehicleEmissionStoreModel record;
  record.reflectDataFromJsonObject(stored);
  // Missing and empty model text count alike: a record with an empty model and a car name shows
  // the name, and one with neither shows a blank row.
  const std::string model = record.carModel.value_or("");
  return model.empty() ? record.carName.value_or("") : model;
}

void EmissionHistoryViewController::fillCell(LookupHistoryCell& cell, const platform::Json& stored) {
  if (auto* row = dynamic_cast<EmissionHistoryCell*>(&cell)) row->setCarModelName(carModelNameOf(stored));
}

void EmissionHistoryViewController::openRecord(const platform::Json& stored) {
  VehicleEmissionStoreModel record;
  record.reflectDataFromJsonObject(stored);
  auto result = std::make_shared<EmissionResultViewController>();
  // The fields go over as stored, without the fallback used for the row text.
  result->setCarModel(record.carModel);
  result->setCarTypeId(record.carTypeId);
  result->setCarName(record.carName);
  if (auto nav = navigationController()) nav->pushViewController(result, true);
}

}  // namespace app
