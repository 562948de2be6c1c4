// The lookups' stored records: which queries share a row, and a violation record with its nested
// city and fine records through the store and back.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "core/store/KeyValueStoreManager.h"
#include "lookups/IllegalCityRecordsStoreModel.h"
#include "lookups/IllegalRecordStoreModel.h"
#include "lookups/IllegalVehicleStoreModel.h"
#include "lookups/VehicleEmissionRecordStoreModel.h"
#include "lookups/VehicleEmissionStoreModel.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/Json.h"
#include "tests/support/AppTestBase.h"

namespace app::test {
namespace {

class LookupStoreModelsTest : public AppTestBase {};

TEST_F(LookupStoreModelsTest, RecordIdsDecideWhichQueriesMerge) {
  // Builds a record from just these two fields and returns its id. Two queries with the same id
  // land on the same stored row.
  auto emission = [](std::optional<std::string> typeId, std::optional<std::string> model) {
    VehicleEmissionStoreModel r;
    r.carTypeId = std::move(typeId);
    r.carModel = std::move(model);
    return r.storeId();
  };
  // A type id that is not empty decides alone. The model is left out, which is why Q5 and A4 with
  // type 1234 share a row below.
  EXPECT_EQ(emission("1234", "A4"), platform::MD5Hash("emission_carTypeId_1234"));
  // An empty type id counts as none, so the id falls back to the model text under another prefix.
  EXPECT_EQ(emission("", "A4"), platform::MD5Hash("emission_carmodel_A4"));
  // With neither field set only the prefix is hashed, so such queries all share one row.
  EXPECT_EQ(emission(std::nullopt, std::nullopt), platform::MD5Hash("emission_carmodel_"));
  EXPECT_EQ(emission("1234", "Q5"), emission("1234", "A4"));
  // The same model asked by type id and by text stays two rows.
  EXPECT_NE(emission("1234", "A4"), emission("", "A4"));

  IllegalVehicleStoreModel plate;
  plate.region = "沪";
  plate.plateNumber = "A12345";
  EXPECT_EQ(plate.storeId(), platform::MD5Hash("沪A12345"));
}

// Nests three levels, plate, city and fine, so both directions of the conversion must descend into
// arrays of records.
TEST_F(LookupStoreModelsTest, AViolationRecordWithNestedRecordsRoundTripsThroughTheStore) {
  IllegalVehicleStoreModel plate;
  plate.region = "沪";
  plate.plateNumber = "A12345";
  plate.totalFine = "200";
  plate.createDate = "1466073000.000000";
  auto city = std::make_shared<IllegalCityRecordsStoreModel>();
  city->city = "上海";
  auto fine = std::make_shared<IllegalRecordStoreModel>();
  fine->content = "超速";
  fine->fine = "200";
  city->records = std::vector{fine};
  plate.cityRecords = std::vector{city};

  auto& store = KDMKeyValueStoreManager::sharedInstance();
  auto* m = &store;
  ASSERT_TRUE(m->putObject(plate.dictionaryFromProperties(), plate.storeId(), kIllegalVehicleTable));
  // Reads through the underlying store by the same id, so the data comes from the table and not
  // from the model above.
  const auto stored = m->store().getObjectById(plate.storeId(), kIllegalVehicleTable);
  ASSERT_TRUE(stored);
  IllegalVehicleStoreModel back;
  back.reflectDataFromJsonObject(*stored);
  EXPECT_EQ(back.region, "沪");
  EXPECT_EQ(back.createDate, "1466073000.000000");
  // Tests that the array is present before its size, since reading an unset optional is undefined.
  ASSERT_TRUE(back.cityRecords && back.cityRecords->size() == 1u);
  const auto& records = back.cityRecords->front()->records;
  ASSERT_TRUE(records && records->size() == 1u);
  EXPECT_EQ(records->front()->content, "超速");
  // Comparing the full dictionaries also covers the fields not checked one by one, such as
  // totalFine.
  EXPECT_EQ(back.dictionaryFromProperties(), plate.dictionaryFromProperties());
}

TEST_F(LookupStoreModelsTest, AnArrayNeverSetIsLeftOutOfTheStoredRow) {
  VehicleEmissionStoreModel unset, empty, filled;
  // One type id for all three gives them one storeId, so each case overwrites the row of the case
  // before. That is why the table holds exactly one item on every pass.
  for (auto* r : {&unset, &empty, &filled}) r->carTypeId = "1234";
  // Sets the array to an empty one, which is stored as [], whereas an unset array leaves no key at
  // all.
  empty.emissionRecords.emplace();
  auto record = std::make_shared<VehicleEmissionRecordStoreModel>();
  record->carBrand = "FAW";
  filled.emissionRecords = std::vector{record};
  struct Case {
    const char* name;
    // Only a reference, so the models must outlive the cases.
    const VehicleEmissionStoreModel& model;
    std::string row;
  };
  const Case cases[] = {
      {"never set", unset, R"({"carTypeId":"1234"})"},
      {"set and empty", empty, R"({"carTypeId":"1234","emissionRecords":[]})"},
      {"one record", filled, R"({"carTypeId":"1234","emissionRecords":[{"carBrand":"FAW"}]})"},
  };
  auto& store = KDMKeyValueStoreManager::sharedInstance();
  auto* m = &store;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(m->putObject(c.model.dictionaryFromProperties(), c.model.storeId(), kVehicleEmissionTable));
    const auto items = m->getAllItemsFromTable(kVehicleEmissionTable, true);
    ASSERT_TRUE(items && items->size() == 1u);
    // Compares the exact text, so any other unset field showing up in the row, even as null, would
    // fail too.
    EXPECT_EQ(platform::compactJsonText(items->front().itemObject), c.row);
    VehicleEmissionStoreModel back;
    back.reflectDataFromJsonObject(items->front().itemObject);
    // The difference between unset and empty must survive reading back, not just writing.
    EXPECT_EQ(back.emissionRecords.has_value(), c.model.emissionRecords.has_value());
  }
}

}  // namespace
}  // namespace app::test
