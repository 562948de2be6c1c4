// The centre cities: the stored or built-in list, the selection in the user defaults, the city
// info's one request at a time and its cancel on a selection change, and the device location.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/util/ScopedAppContext.h"
#include "discovery/CenterCityModel.h"
#include "discovery/LocationManager.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/LocationService.h"
#include "tests/support/AppTestBase.h"

namespace app::test {
namespace {

// Compared as a whole, so the order counts. Selecting these eight is the same as selecting none
// when the city info is requested.
const std::vector<std::string> kBuiltIn = {"北京", "上海", "天津", "杭州", "成都", "广州", "武汉", "深圳"};

// The returned mark keeps an absent field apart from one that was sent empty.
std::string field(const platform::ScriptedHttpClient::Record& record, const std::string& name) {
  for (const auto& [key, value] : record.request.fields)
    if (key == name) return value;
  return "<absent>";
}

// Keeps the order of sending, so a comparison also catches an extra field or a changed order.
std::vector<std::string> fieldNames(const platform::ScriptedHttpClient::Record& record) {
  std::vector<std::string> names;
  for (const auto& field : record.request.fields) names.push_back(field.first);
  return names;
}

// Counts the posts of one notification while it lives.
struct PostCounter {
  // The callback holds the address of this object, so a counter has to stay where it was made.
  explicit PostCounter(const char* name)
      : subscription(platform::NotificationCenter::defaultCenter().addObserver(
            name, nullptr, [this](const platform::Notification& n) {
              ++count;
              last = n.userInfo;
            })) {}
  int count = 0;
  // Overwritten by each post; it holds the user info of the latest one.
  nlohmann::json last;
  // Declared last, so it is made after the members its callback writes to and is destroyed before
  // them.
  platform::Subscription subscription;
};

class CenterCityModelTest : public AppTestBase {
 protected:
  // Looked up anew on each call, so after a ScopedAppContext is made the tests get the model of
  // that context and not the earlier one.
  CenterCityModel& model() { return LocationManager::sharedInstance().centerCityModel(); }
  std::size_t infoRequests() {
    std::size_t n = 0;
    for (const auto& r : http().requests())
      if (r.absoluteUrl.find("GetBannerList.ashx") != std::string::npos) ++n;
    return n;
  }
  std::filesystem::path storeFile() { return platform::environment().documentsDirectory() / "center_city.db"; }
};

TEST_F(CenterCityModelTest, LoadsTheStoredListOrTheBuiltInOne) {
  struct Case {
    const char* name;
    std::function<void(KDMKeyValueStore&)> prepare;  // on a store of the file, before the model
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"nothing stored", [](KDMKeyValueStore&) {}, kBuiltIn},
      {"a stored empty object", [](KDMKeyValueStore& s) { s.putObject(nlohmann::json::object(), "kCenterCityStoreKey", "t_center_city"); },
       kBuiltIn},
      {"a stored list",
       [](KDMKeyValueStore& s) {
         s.putObject({{"centerCityList", {{{"cityName", "西安"}, {"cityID", 2701}, {"cityShortName", "西"}}}}},
                     "kCenterCityStoreKey", "t_center_city");
       },
       {"西安"}},
  };
  for (const auto& c : cases) {
    // Removes what the case before left behind; the first case needs a file without any list.
    std::filesystem::remove(storeFile());
    {
      // The inner block closes this store before the model opens the same file.
      KDMKeyValueStore store(storeFile(), {"t_center_city"});
      c.prepare(store);
    }
    // A new context makes the model load again, so each case sees what was just stored and not a
    // list kept from the case before.
    ScopedAppContext fresh;
    EXPECT_EQ(model().centerCities(), c.expected) << c.name;
  }
}

TEST_F(CenterCityModelTest, ACorruptStoreFallsBackToTheBuiltInCities) {
  std::filesystem::create_directories(storeFile().parent_path());
  // The stream is a temporary and closes at the end of the statement, so the text is in the file
  // before the first model() call loads it.
  std::ofstream(storeFile()) << "this is not a database at all, not even close";
  EXPECT_EQ(model().centerCities(), kBuiltIn);
  EXPECT_EQ(model().getCityIdByCityName("北京"), "201");
  EXPECT_EQ(model().getCityIdByCityName("上海"), "2401");
  EXPECT_EQ(model().getCityNameByCityId("502"), "深圳");
}

TEST_F(CenterCityModelTest, LookupsOfUnknownNamesAndIdsNeverFail) {
  // An unknown name gives "0", the value a request uses for all cities, and an unknown id gives
  // the matching name 全国.
  EXPECT_EQ(model().getCityIdByCityName("拉萨"), "0");
  EXPECT_EQ(model().getCityNameByCityId("9999"), "全国");
  EXPECT_EQ(model().getCityShortNameByCityName("拉萨"), "全国");
  model().setSelectedCenterCities({"天津", "拉萨"});
  // An unknown city keeps its place in the result, so the short names still line up with the
  // selection.
  EXPECT_EQ(model().selectedCenterCityShortNames(), (std::vector<std::string>{"津", "全国"}));
}

TEST_F(CenterCityModelTest, ProcessCityNameDropsATrailingShiUnlessTwoCharactersLong) {
  // The length is counted in characters: 沙市 has two and keeps its ending, although it takes six
  // bytes in UTF-8. 乌鲁木齐市 has five and loses one.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"北京市", "北京"}, {"沙市", "沙市"}, {"杭州", "杭州"}, {"乌鲁木齐市", "乌鲁木齐"}, {"", ""}};
  for (const auto& [in, out] : cases) EXPECT_EQ(CenterCityModel::processCityName(in), out) << in;
  // The city from the device is shortened by the same rule when it is saved, so it can match the
  // names in the city list.
  LocationManager::saveGpsCityName("北京市");
  EXPECT_EQ(LocationManager::gpsCityName(), "北京");
}

TEST_F(CenterCityModelTest, TheSelectionLivesInTheUserDefaultsAndEveryWritePosts) {
  PostCounter changed(kCenterCitySelectionChangedNotification);
  EXPECT_EQ(LocationManager::selectedCityName(), std::nullopt);
  LocationManager::saveSelectedCityNames({"上海", "北京"});
  // With several cities selected, the first one stands for the selection, so the order in which
  // they are saved matters.
  EXPECT_EQ(LocationManager::selectedCityName(), "上海");
  EXPECT_EQ(platform::UserDefaults::standard().objectForKey("kUserDefaultsSelectedCityNamesKey"),
            nlohmann::json({"上海", "北京"}));
  LocationManager::saveSelectedCityNames({"上海", "北京"});
  EXPECT_EQ(changed.count, 2) << "the same selection again still posts";
  // An empty selection removes the key instead of storing an empty list. It posts too, which makes
  // three posts for three writes.
  LocationManager::saveSelectedCityNames({});
  EXPECT_FALSE(platform::UserDefaults::standard().hasKey("kUserDefaultsSelectedCityNamesKey"));
  EXPECT_EQ(LocationManager::selectedCityName(), std::nullopt);
  EXPECT_EQ(changed.count, 3);
}

TEST_F(CenterCityModelTest, TheCityInfoReqIsAllCitiesOrTheNamesJoined) {
  struct Case {
    std::vector<std::string> selection;
    std::string req;
  };
  // No selection and all eight cities both ask for 全国; other selections are joined with commas and
  // without spaces.
  const std::vector<Case> cases = {
      {{}, "全国"}, {kBuiltIn, "全国"}, {{"北京", "天津"}, "北京,天津"}, {{"成都"}, "成都"}};
  for (const auto& c : cases) {
    model().setSelectedCenterCities(c.selection);  // its own handler sends the request
    runUntilIdle();
    auto sent = http().lastRequest("GetBannerList.ashx");
    ASSERT_TRUE(sent);
    EXPECT_EQ(field(*sent, "req"), c.req);
    EXPECT_EQ(fieldNames(*sent), (std::vector<std::string>{"req", "sessionId"}));
  }
}

TEST_F(CenterCityModelTest, OneCityInfoRequestAtATimeAndASelectionChangeRestartsIt) {
  // No reply is scripted, so the first request is still running when the second call comes.
  model().requestCenterCityInfo();
  model().requestCenterCityInfo();
  EXPECT_EQ(infoRequests(), 1u) << "a second call while one runs starts nothing";
  EXPECT_TRUE(LocationManager::isLocationing());
  // Held here because the selection change puts another request in its place, and the old one is
  // still to be asked whether it runs.
  auto first = model().centerCityInfosApi();
  LocationManager::saveSelectedCityNames({"北京"});
  EXPECT_FALSE(first->isRequesting()) << "the selection change cancels the running one";
  // The cancelled request stays in the count, so two means one stopped and one new.
  EXPECT_EQ(infoRequests(), 2u);
  EXPECT_EQ(field(*http().lastRequest("GetBannerList.ashx"), "req"), "北京");
}

TEST_F(CenterCityModelTest, ACityInfoReplyIsAppliedAndAnnouncedOnlyWithResultZero) {
  std::vector<int64_t> unread;
  // The list below ends up as just 3, so the refused reply brings no value, and neither does
  // subscribing.
  auto watch = model().unReadMsgNum().subscribe([&](const int64_t& n) { unread.push_back(n); });
  PostCounter updated(kCenterCityInfoUpdatedNotification);
  // Carries data on purpose: with a result other than 0 the number 9 must not be taken over.
  reply("GetBannerList.ashx", R"({"result":"3","message":"x","data":{"auctioningCarNum":9}})");
  model().requestCenterCityInfo();
  runUntilIdle();
  EXPECT_EQ(updated.count, 0);
  EXPECT_EQ(model().auctioningCarNum(), 0);
  EXPECT_TRUE(model().isLocationingCenterCity());

  // activityNum comes as the string "2" and auctioningCarNum as a number; both are read as
  // numbers. The 7 among the banners is there to be skipped.
  reply("GetBannerList.ashx", R"({"result":"0","data":{"cityID":"201","cityName":"北京","activityNum":"2",
      "auctioningCarNum":1234,"unReadMsgNum":3,"innerBanner":[{"bannerTitel":"春","picURL":"http://p/1.jpg","data":"http://a/1"},7]}})");
  model().requestCenterCityInfo();
  runUntilIdle();
  EXPECT_EQ(updated.count, 1);
  EXPECT_EQ(updated.last, nlohmann::json({{"CenterCityInfoNearestCenterCityNameKey", "北京"}}));
  EXPECT_EQ(model().auctioningCarNum(), 1234);
  EXPECT_EQ(model().activityNum(), 2);
  EXPECT_EQ(unread, (std::vector<int64_t>{3}));
  ASSERT_EQ(model().banners().size(), 1u) << "elements that are not objects are skipped";
  // The banner's address comes under the key data in the reply and is kept as actionData.
  EXPECT_EQ(model().banners()[0]->actionData, "http://a/1");
  EXPECT_EQ(LocationManager::nearestCenterCityName(), "北京");
  EXPECT_FALSE(model().isLocationingCenterCity());

  // A success without its banners, or without data, is a failure: what home shows stays.
  for (const char* body : {R"({"result":"0","data":{"auctioningCarNum":"x"}})", R"({"result":"0","message":""})",
                           R"({"result":"0","data":[{"auctioningCarNum":5,"innerBanner":[]}]})"}) {
    reply("GetBannerList.ashx", body);
    model().requestCenterCityInfo();
    runUntilIdle();
    // The expected values are those of the accepted reply above: one post, 1234 cars, one banner.
    // A reply applied in part would change one of them.
    EXPECT_EQ(updated.count, 1) << body;
    EXPECT_EQ(model().auctioningCarNum(), 1234) << body;
    EXPECT_EQ(model().banners().size(), 1u) << body;
    EXPECT_EQ(LocationManager::nearestCenterCityName(), "北京") << body;
  }

  // An empty innerBanner is enough for the reply to be accepted. A number that cannot be read
  // becomes 0, and an absent city name clears the nearest city and is posted as an empty string.
  reply("GetBannerList.ashx", R"({"result":"0","data":{"auctioningCarNum":"x","innerBanner":[]}})");
  model().requestCenterCityInfo();
  runUntilIdle();
  EXPECT_EQ(updated.last, nlohmann::json({{"CenterCityInfoNearestCenterCityNameKey", ""}}));
  EXPECT_EQ(LocationManager::nearestCenterCityName(), std::nullopt);
  EXPECT_EQ(model().auctioningCarNum(), 0);
}

TEST_F(CenterCityModelTest, AnAcceptedCityListIsStoredAndSurvivesARestart) {
  PostCounter updated(kCenterCitiesUpdatedNotification);
  // An accepted result with no cities must not replace the list, or there would be nothing left to
  // choose from.
  reply("GetCenterCityList.ashx", R"({"result":"0","data":{"centerCityList":[]}})");
  model().requestCenterCities();
  runUntilIdle();
  EXPECT_EQ(updated.count, 0);
  EXPECT_EQ(model().centerCities(), kBuiltIn);
  auto sent = http().lastRequest("GetCenterCityList.ashx");
  ASSERT_TRUE(sent);
  // This request spells the field sessionid, while the city info request sends sessionId.
  EXPECT_EQ(fieldNames(*sent), std::vector<std::string>{"sessionid"});

  reply("GetCenterCityList.ashx", R"({"result":"0","data":{"centerCityList":[
      {"cityName":"北京","cityID":201,"cityShortName":"京"},{"cityName":"西安","cityID":"2701"},"junk"]}})");
  model().requestCenterCities();
  runUntilIdle();
  EXPECT_EQ(updated.count, 1);
  EXPECT_EQ(model().centerCities(), (std::vector<std::string>{"北京", "西安"}));
  // A city without a short name gets an empty one, so both lists keep the same length and order.
  // The entry that is no object is dropped from both.
  EXPECT_EQ(model().centerCityShortNames(), (std::vector<std::string>{"京", ""}));
  EXPECT_EQ(model().getCityIdByCityName("西安"), "2701");

  // A new context has nothing in memory, so the two cities can come just from the stored file.
  ScopedAppContext restarted;
  EXPECT_EQ(model().centerCities(), (std::vector<std::string>{"北京", "西安"}));
}

TEST_F(CenterCityModelTest, BadCityListRepliesChangeNothing) {
  // In turn: text that is no JSON, an object where the list belongs, a string as data, and no data
  // at all.
  for (const char* body : {"not json", R"({"result":"0","data":{"centerCityList":{"a":1}}})",
                           R"({"result":"0","data":"[]"})", R"({"result":"0"})"}) {
    reply("GetCenterCityList.ashx", body);
    model().requestCenterCities();
    runUntilIdle();
    EXPECT_EQ(model().centerCities(), kBuiltIn) << body;
  }
  // Either no file or a file without the key is fine. The store is asked just when the file
  // exists.
  EXPECT_FALSE(std::filesystem::exists(storeFile()) &&
               model().store().getObjectById("kCenterCityStoreKey", "t_center_city").has_value());
}

class DeviceLocationTest : public AppTestBase {
 protected:
  // The location service is global, so the earlier one is kept and the destructor puts it back;
  // otherwise later tests would run on the scripted one.
  DeviceLocationTest() { previous_ = platform::setLocationService(location_); }
  ~DeviceLocationTest() override { platform::setLocationService(previous_); }
  std::shared_ptr<platform::ScriptedLocationService> location_ = std::make_shared<platform::ScriptedLocationService>();
  std::shared_ptr<platform::LocationService> previous_;
};

TEST_F(DeviceLocationTest, ADeniedServiceFailsAtOnce) {
  location_->setAuthorizationStatus(platform::LocationAuthorization::Denied);
  PostCounter failed(kLocationFailNotification);
  EXPECT_FALSE(LocationManager::startUpdateLocation());
  // Checked without running the loop first, so the failure has to be posted before
  // startUpdateLocation() returns.
  EXPECT_EQ(failed.count, 1);
  EXPECT_FALSE(LocationManager::isLocationing());
}

TEST_F(DeviceLocationTest, OneStartGivesOneCityThenStops) {
  PostCounter began(kLocationDidBeginNotification);
  PostCounter success(kLocationSuccessNotification);
  PostCounter ended(kLocationDidEndNotification);
  // Answers the question when it is asked. The status itself is not set, so the start has to go
  // through asking for permission.
  location_->scriptAuthorizationAnswer(platform::LocationAuthorization::AuthorizedWhenInUse);
  location_->setLocationServicesEnabled(true);
  location_->scriptLocation({39.9, 116.4});
  // The first part is absent, so the city has to be taken from the second.
  location_->scriptGeocode({std::nullopt, "北京市"});
  EXPECT_TRUE(LocationManager::startUpdateLocation()) << "not determined yet: asks and starts";
  EXPECT_EQ(began.count, 1);
  runUntilIdle();
  EXPECT_EQ(success.count, 1) << "the start and the granted permission each deliver a place, one city comes";
  // The notification carries the name with its 市; it is saveGpsCityName that shortens it.
  EXPECT_EQ(success.last, nlohmann::json({{"LocationCityNameKey", "北京市"}}));
  EXPECT_EQ(ended.count, 1);
  EXPECT_FALSE(LocationManager::isLocationing());
  EXPECT_FALSE(location_->isUpdating());
}

TEST_F(DeviceLocationTest, AGeocoderAnswerWithoutACityEndsQuietly) {
  PostCounter success(kLocationSuccessNotification);
  PostCounter failed(kLocationFailNotification);
  PostCounter ended(kLocationDidEndNotification);
  location_->setAuthorizationStatus(platform::LocationAuthorization::AuthorizedWhenInUse);
  location_->setLocationServicesEnabled(true);
  location_->scriptLocation({39.9, 116.4});
  // Both parts are without a name, so the place is found but no city can be given.
  location_->scriptGeocode({std::nullopt, ""});
  EXPECT_TRUE(LocationManager::startUpdateLocation());
  runUntilIdle();
  // Counts do not go below zero, so a sum of 0 means that neither was posted. The end is still
  // announced, so a listener must not wait for a success or a failure.
  EXPECT_EQ(success.count + failed.count, 0);
  EXPECT_EQ(ended.count, 1);
}

}  // namespace
}  // namespace app::test
