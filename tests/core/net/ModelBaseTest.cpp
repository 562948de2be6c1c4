/*
 * Checks how JSON dictionaries are turned into model objects and back. Each sample model lists its
 * fields in a table that ties a key to a member; the base class walks that table to fill the
 * members from a dictionary, to list the keys and to write a dictionary again. A model may instead
 * read its keys in its constructor. The last part of the lookup, picking several members out of a
 * dictionary at once, is compared directly with the one-by-one getters.
 */
#include "core/net/ModelBase.h"

#include "core/net/JsonMembers.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace app::test {
namespace {

using platform::Json;

struct PhotoModel : KDMNetworkModelBase {
  std::optional<std::string> url;
  // The table is static, so it is built once and shared by all objects of the class. Being
  // virtual, the call gives the base class the table of the actual model.
  const ModelFields& fields() const override {
    static const ModelFields table = ModelFields().text("url", &PhotoModel::url);
    return table;
  }
};

struct CarModel : KDMNetworkModelBase {
  std::optional<std::string> price, name;
  std::vector<std::shared_ptr<PhotoModel>> photos;
  // Declared as the base type, which has no fields: any dictionary creates the object, but nothing
  // from it is kept.
  std::shared_ptr<KDMNetworkModelBase> extra;
  const ModelFields& fields() const override {
    static const ModelFields table = ModelFields()
                                         .text("price", &CarModel::price)
                                         .text("name", &CarModel::name)
                                         .models("photos", &CarModel::photos)
                                         .model("extra", &CarModel::extra);
    return table;
  }
};

// A derived model keeps its parent's fields and may add its own.
struct AuctionCarModel : CarModel {
  std::optional<std::string> highPrice;
  const ModelFields& fields() const override {
    // Starts from a copy of the parent's table and appends to it, so the parent's own table stays
    // as it was.
    static const ModelFields table = ModelFields(CarModel::fields()).text("highPrice", &AuctionCarModel::highPrice);
    return table;
  }
};

// A model that reads its keys by hand.
struct CityModel : KDMNetworkModelBase {
  // The base receives the dictionary too, but `id` is read here, and a text such as "7" is
  // accepted as the number 7.
  explicit CityModel(const Json& dict) : KDMNetworkModelBase(dict), id(platform::integerForKey(dict, "id")) {}
  int64_t id;
};

// Numbers and booleans are stored as texts, so true becomes "1". An empty text is a value and
// replaces the old one, while null, arrays and dictionaries under a text field leave it alone.
TEST(ModelReflection, ValuesBecomeTextsAndNullOrMissingKeepTheOldValue) {
  struct Case {
    const char* json;
    std::optional<std::string> price;
  };
  const Case cases[] = {
      {R"({"price":1200})", "1200"},      {R"({"price":12.5})", "12.5"},
      {R"({"price":"8.50"})", "8.50"},    {R"({"price":true})", "1"},
      {R"({"price":null})", "old"},       {R"({})", "old"},
      {R"({"price":[1]})", "old"},        {R"({"price":{"a":1}})", "old"},
      {R"({"price":""})", ""},
  };
  for (const auto& c : cases) {
    CarModel car;
    car.price = "old";
    car.reflectDataFromJsonObject(Json::parse(c.json));
    EXPECT_EQ(car.price, c.price) << c.json;
  }
  CarModel car;
  car.price = "old";
  // Input that is not a dictionary changes nothing, even an array whose element holds the right
  // key.
  for (const Json& notADictionary : {Json(), Json("price"), Json::parse(R"([{"price":1}])")}) {
    car.reflectDataFromJsonObject(notADictionary);
    EXPECT_EQ(car.price, "old");
  }
}

// The fields are found among members the model does not list, however many: names just before
// and after each field's, other cases, a reply far larger than the model.
TEST(ModelReflection, ListedKeysAreFoundAmongAnyNumberOfOtherMembers) {
  for (const int others : {0, 4, 200}) {
    Json reply = {{"price", 1200}, {"name", "车"}, {"highPrice", "12.35"}, {"photos", Json::array({{{"url", "a"}}})}};
    const char* near[] = {"Price", "pric", "pricf", "price ", "nam", "namf", "highPric", "highPricf", "", "~"};
    // The first ten names are used as they are; from 10 on the index is appended, so 10 gives
    // "Price10" and 13 gives "price 13". The keys stay distinct and do not overwrite the listed
    // ones.
    for (int i = 0; i < others; ++i) reply[std::string(near[i % 10]) + (i < 10 ? "" : std::to_string(i))] = i;
    AuctionCarModel car;
    car.reflectDataFromJsonObject(reply);
    EXPECT_EQ(car.price, "1200") << others;
    EXPECT_EQ(car.name, "车") << others;
    EXPECT_EQ(car.highPrice, "12.35") << others;
    ASSERT_EQ(car.photos.size(), 1u) << others;
    EXPECT_EQ(car.photos[0]->url, "a");
  }
}

// Several members picked out in one walk read as the getters read them one by one, whatever the
// order the names are listed in and however many other members sit between them.
TEST(JsonMembersTest, FindsWhatTheGettersFind) {
  // Includes the largest unsigned 64-bit value and 1e300, which do not fit a signed 64-bit
  // integer. memberInteger must treat them just as integerForKey does.
  const Json values[] = {"12.35", "", 1200, -7, 18446744073709551615u, 8.5, 1e300, true, false, nullptr,
                         Json::array({1}), Json::object({{"a", 1}})};
  // The names are deliberately not sorted. Results come back in this order, so found[1] belongs to
  // "Name" wherever that member sits in the dictionary.
  const JsonMembers<4> names({"price", "Name", "id", "highPrice"});
  for (const int others : {0, 4, 200}) {
    for (const auto& value : values) {
      // The absent "id" gives a null member, and reading it must match what the getters return for
      // a missing key.
      Json dict = {{"price", value}, {"Name", "车"}, {"highPrice", value}};  // no "id"
      const char* near[] = {"Price", "pric", "pricf", "price ", "Nam", "Namf", "highPric", "i", "", "~"};
      for (int i = 0; i < others; ++i) dict[std::string(near[i % 10]) + (i < 10 ? "" : std::to_string(i))] = i;
      const auto found = names.find(dict);
      const char* keys[] = {"price", "Name", "id", "highPrice"};
      for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(memberText(found[k]), platform::stringForKey(dict, keys[k])) << keys[k] << " " << value << " " << others;
        EXPECT_EQ(memberInteger(found[k]), platform::integerForKey(dict, keys[k])) << keys[k] << " " << value;
      }
    }
  }
  for (const auto& notADictionary : {Json(nullptr), Json("price"), Json::array({Json::object({{"price", 1}})})}) {
    for (const auto* member : names.find(notADictionary)) EXPECT_EQ(member, nullptr) << notADictionary;
  }
}

TEST(ModelReflection, ArraysAndNestedObjectsBecomeModels) {
  CarModel car;
  // Of the six photos only the three dictionaries become models: the text, the number and the
  // nested array are skipped, not flattened. The 5 is stored as "5", and {} gives a model with no
  // url.
  car.reflectDataFromJsonObject(Json::parse(R"({
      "photos":[{"url":"a.jpg"},"text",7,[{"url":"nested"}],{"url":5},{}],
      "extra":{"anything":1}, "unknown":"ignored"})"));
  ASSERT_EQ(car.photos.size(), 3u);
  EXPECT_EQ(car.photos[0]->url, "a.jpg");
  EXPECT_EQ(car.photos[1]->url, "5");
  EXPECT_EQ(car.photos[2]->url, std::nullopt);
  ASSERT_NE(car.extra, nullptr);
  EXPECT_EQ(car.extra->dictionaryFromProperties(), Json::object());  // the base has no fields

  // The same object is filled again. An array replaces the earlier photos even when it yields
  // none, whereas a value of the wrong type leaves `extra` in place.
  car.reflectDataFromJsonObject(Json::parse(R"({"photos":["a","b"], "extra":"text"})"));
  EXPECT_TRUE(car.photos.empty());  // an array of texts gives no models
  EXPECT_NE(car.extra, nullptr);    // a text under a model field leaves it
}

TEST(ModelReflection, DerivedModelsFillInheritedFields) {
  AuctionCarModel car;
  car.reflectDataFromJsonObject(Json::parse(R"({"price":10,"highPrice":12.35,"name":"车"})"));
  EXPECT_EQ(car.price, "10");
  EXPECT_EQ(car.highPrice, "12.35");
  EXPECT_EQ(car.name, "车");
  auto keys = car.propertyKeys();
  // Sorted first so that the test does not depend on the order in which keys are listed.
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<std::string>{"extra", "highPrice", "name", "photos", "price"}));
}

TEST(ModelReflection, DictionaryFromPropertiesRoundTrips) {
  CarModel car;
  car.price = "12.5";
  car.photos = {std::make_shared<PhotoModel>(), std::make_shared<PhotoModel>()};
  car.photos[0]->url = "a.jpg";
  // Unset members are left out instead of being written as null, so the second photo becomes {}
  // and reading the result back restores the same state.
  const Json dict = car.dictionaryFromProperties();
  EXPECT_EQ(dict, Json::parse(R"({"price":"12.5","photos":[{"url":"a.jpg"},{}]})"));  // no "name"

  CarModel copy;
  copy.reflectDataFromJsonObject(dict);
  EXPECT_EQ(copy.dictionaryFromProperties(), dict);
}

// Both helpers skip elements that are not dictionaries and give an empty list for input that is
// not an array. The first fills models through their field table, the second builds them from the
// dictionary.
TEST(ModelArrays, OnlyDictionaryElementsMakeModels) {
  const Json list = Json::parse(R"([{"url":"a"}, 3, null, {"url":"b"}])");
  const auto photos = KDMNetworkModelBase::reflectObjectsWithArrayOfDictionaries<PhotoModel>(list);
  ASSERT_EQ(photos.size(), 2u);
  EXPECT_EQ(photos[1]->url, "b");
  EXPECT_TRUE(KDMNetworkModelBase::reflectObjectsWithArrayOfDictionaries<PhotoModel>(Json()).empty());
  EXPECT_TRUE(KDMNetworkModelBase::reflectObjectsWithArrayOfDictionaries<PhotoModel>(Json::object()).empty());

  const auto cities = KDMNetworkModelBase::objectsWithArrayOfDictionaries<CityModel>(
      Json::parse(R"([{"id":"7"}, "x", {"id":9}])"));
  ASSERT_EQ(cities.size(), 2u);
  EXPECT_EQ(cities[0]->id, 7);
  EXPECT_EQ(cities[1]->id, 9);
  EXPECT_TRUE(KDMNetworkModelBase::objectsWithArrayOfDictionaries<CityModel>(Json("no")).empty());
}

}  // namespace
}  // namespace app::test
