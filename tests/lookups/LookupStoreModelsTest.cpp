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
#include "lookups/VehicleEmissionStoreModel.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/Environment.h"
#include "tests/support/AppTestBase.h"

namespace app::test {
namespace {

class LookupStoreModelsTest : public AppTestBase {};

TEST_F(LookupStoreModelsTest, RecordIdsDecideWhichQueriesMerge) {
  auto emission = [](std::optional<std::string> typeId, std::optional<std::string> model) {
    VehicleEmissionStoreModel r;
    r.carTypeId = std::move(typeId);
    r.carModel = std::move(model);
    return r.storeId();
  };
  EXPECT_EQ(emission("1234", "A4"), platform::MD5Hash("emission_carTypeId_1234"));
  EXPECT_EQ(emission("", "A4"), platform::MD5Hash("emission_carmodel_A4"));
  EXPECT_EQ(emission(std::nullopt, std::nullopt), platform::MD5Hash("emission_carmodel_"));
  EXPECT_EQ(emission("1234", "Q5"), emission("1234", "A4"));
  EXPECT_NE(emission("1234", "A4"), emission("", "A4"));

  IllegalVehicleStoreModel plate;
  plate.region = "沪";
  plate.plateNumber = "A12345";
  EXPECT_EQ(plate.storeId(), platform::MD5Hash("沪A12345"));
}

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
  city->records.push_back(fine);
  plate.cityRecords.push_back(city);

  auto& m = KDMKeyValueStoreManager::sharedInstance();
  ASSERT_TRUE(m.putObject(plate.dictionaryFromProperties(), plate.storeId(), kIllegalVehicleTable));
  const auto stored = m.store().getObjectById(plate.storeId(), kIllegalVehicleTable);
  ASSERT_TRUE(stored);
  IllegalVehicleStoreModel back;
  back.reflectDataFromJsonObject(*stored);
  EXPECT_EQ(back.region, "沪");
  EXPECT_EQ(back.createDate, "1466073000.000000");
  ASSERT_EQ(back.cityRecords.size(), 1u);
  ASSERT_EQ(back.cityRecords[0]->records.size(), 1u);
  EXPECT_EQ(back.cityRecords[0]->records[0]->content, "超速");
  EXPECT_EQ(back.dictionaryFromProperties(), plate.dictionaryFromProperties());
}

}  // namespace
}  // namespace app::test
