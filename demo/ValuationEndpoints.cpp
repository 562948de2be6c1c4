#include "demo/ValuationEndpoints.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <map>
#include <vector>

#include "demo/CarCatalogue.h"
#include "demo/MyCarsEndpoints.h"
#include "demo/Parsing.h"
#include "platform/foundation/Crypto.h"

namespace demo {

namespace {

using nlohmann::json;

constexpr char kSeparator[] = "**<br>**";

// A 40 x 28 blue tile standing in for logos.
constexpr char kLogoPng[] =
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x28\x00\x00\x00\x1c\x08\x02\x00"
    "\x00\x00\x9c\x77\x6a\x81\x00\x00\x00\x2a\x49\x44\x41\x54\x78\xda\xed\xcd\x41\x09\x00\x00\x08\x04\xb0\x4b\x67"
    "\x1c\x83\x99\xd2\x18\x22\x0c\xf6\x5f\xaa\xe7\x44\xc4\x62\xb1\x58\x2c\x16\x8b\xc5\x62\xb1\xf8\x4f\xbc\x3a\xf7"
    "\xfb\x8c\x81\x02\xed\xab\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";

std::string token(const std::string& values) { return platform::md5Lower(std::string(kTokenSalt) + values); }

// Brands by index letter; each "maker:series,series;maker:series" with the new price of each
// series in 10,000 yuan after "=".
struct BrandSeed {
  const char* letter;
  const char* name;
  const char* series;
};

const std::vector<BrandSeed>& brandSeeds() {
  static const std::vector<BrandSeed> seeds = {
      {"A", "奥迪", "一汽-奥迪:A4L=32,A6L=45,Q5=40;奥迪(进口):A8L=90,Q7=75"},
      {"A", "阿尔法·罗密欧", "阿尔法·罗密欧:Giulia=38,Stelvio=42"},
      {"A", "阿斯顿·马丁", "阿斯顿·马丁:DB11=250,Vantage=180"},
      {"B", "宝马", "华晨宝马:3系=33,5系=48,X1=30;宝马(进口):X5=80,7系=110"},
      {"B", "奔驰", "北京奔驰:C级=34,E级=50,GLC=42;奔驰(进口):S级=120"},
      {"B", "本田", "广汽本田:雅阁=20,飞度=9;东风本田:思域=13,CR-V=20"},
      {"B", "别克", "上汽通用别克:英朗=12,君威=19,GL8=28"},
      {"B", "比亚迪", "比亚迪:秦=15,唐=25,宋=14"},
      {"B", "标致", "东风标致:308=11,408=14,4008=19"},
      {"B", "保时捷", "保时捷:Cayenne=100,Macan=60,Panamera=130"},
      {"B", "宝骏", "上汽通用五菱:宝骏730=8,宝骏560=7"},
      {"B", "北京", "北京汽车:绅宝D50=8,BJ40=16"},
      {"C", "长安", "长安汽车:逸动=8,CS75=11,CS35=8"},
      {"C", "长城", "长城汽车:风骏5=8,C30=6"},
      {"C", "传祺", "广汽乘用车:GS4=12,GS8=20"},
      {"D", "大众", "一汽-大众:速腾=15,迈腾=22,高尔夫=14;上汽大众:帕萨特=21,朗逸=12,途观=23"},
      {"D", "东风", "东风风神:AX7=12,A60=9"},
      {"D", "道奇", "道奇(进口):酷威=25"},
      {"F", "丰田", "一汽丰田:卡罗拉=13,皇冠=28,RAV4=20;广汽丰田:凯美瑞=22,汉兰达=28"},
      {"F", "福特", "长安福特:福克斯=12,蒙迪欧=20,翼虎=19"},
      {"F", "法拉利", "法拉利:488=330,California=280"},
      {"G", "广汽", "广汽乘用车:传祺GA6=13"},
      {"H", "哈弗", "长城汽车:哈弗H6=12,哈弗H2=9"},
      {"H", "海马", "海马汽车:S5=8,M3=6"},
      {"H", "红旗", "一汽轿车:H7=30,L5=500"},
      {"J", "吉利", "吉利汽车:帝豪=8,博越=12,远景=6"},
      {"J", "江淮", "江淮汽车:瑞风S3=7,和悦=7"},
      {"J", "Jeep", "广汽菲克:自由光=22,指南者=18;Jeep(进口):牧马人=40"},
      {"J", "捷豹", "奇瑞捷豹路虎:XFL=42,XEL=33"},
      {"K", "凯迪拉克", "上汽通用凯迪拉克:ATS-L=30,XT5=38"},
      {"L", "雷克萨斯", "雷克萨斯:ES=35,RX=50,NX=33"},
      {"L", "路虎", "奇瑞捷豹路虎:发现神行=38;路虎(进口):揽胜=150"},
      {"L", "铃木", "长安铃木:雨燕=6,维特拉=11"},
      {"L", "林肯", "林肯:MKZ=30,MKX=45"},
      {"M", "马自达", "长安马自达:昂克赛拉=12,CX-5=19;一汽马自达:阿特兹=20"},
      {"M", "名爵", "上汽集团:MG6=11,锐腾=12"},
      {"Q", "奇瑞", "奇瑞汽车:艾瑞泽5=7,瑞虎7=10"},
      {"Q", "起亚", "东风悦达起亚:K3=11,K5=18,智跑=16"},
      {"R", "日产", "东风日产:轩逸=12,天籁=20,奇骏=22"},
      {"R", "荣威", "上汽集团:荣威360=8,荣威RX5=13"},
      {"S", "斯柯达", "上汽斯柯达:明锐=12,速派=19,昊锐=15"},
      {"S", "三菱", "广汽三菱:欧蓝德=19,劲炫=14"},
      {"T", "特斯拉", "特斯拉:Model S=80,Model X=100"},
      {"W", "沃尔沃", "沃尔沃亚太:S60L=30,XC60=40"},
      {"W", "五菱", "上汽通用五菱:五菱宏光=5,五菱之光=4"},
      {"X", "现代", "北京现代:朗动=10,索纳塔=18,途胜=18"},
      {"X", "雪佛兰", "上汽通用雪佛兰:科鲁兹=11,迈锐宝=17"},
      {"X", "雪铁龙", "东风雪铁龙:C5=19,世嘉=10"},
      {"Y", "英菲尼迪", "东风英菲尼迪:Q50L=30,QX50=35"},
  };
  return seeds;
}

// Series the marketplace's listings name that the brands above leave out, each under a brand of
// the list. They come after every other series, so the ids of those stay as they were.
const std::vector<BrandSeed>& moreSeriesSeeds() {
  static const std::vector<BrandSeed> seeds = {
      {"B", "别克", "上汽通用别克:君越=26"},
      {"B", "比亚迪", "比亚迪:S6=12"},
      {"B", "标致", "东风标致:508=20,3008=19"},
      {"C", "传祺", "广汽乘用车:GS5=15"},
      {"D", "大众", "一汽-大众:CC=28"},
      {"F", "丰田", "一汽丰田:锐志=26"},
      {"F", "福特", "长安福特:蒙迪欧-致胜=21"},
      {"J", "吉利", "吉利汽车:帝豪EC7=9"},
      {"M", "马自达", "一汽马自达:6=17,睿翼=19"},
      {"Q", "奇瑞", "奇瑞汽车:瑞虎3=8"},
      {"R", "荣威", "上汽集团:550=14"},
      {"S", "三菱", "广汽三菱:帕杰罗·劲畅=30"},
      {"X", "现代", "北京现代:ix35=18"},
      {"Y", "英菲尼迪", "东风英菲尼迪:Q50=31"},
  };
  return seeds;
}

struct Series {
  std::string id, name, maker, brandId, brand;
  double newPrice = 0;
};

struct Trim {
  std::string id, name, year, seriesId;
  double newPrice = 0;
};

struct Catalogue {
  std::vector<Series> series;
  std::map<std::string, Trim> trims;  // by id
  std::map<std::string, std::string> trimIdsByName;  // the listed cars' own models
};

// Months since the year 0 of a registration ("2014-7-1", "2014-07-21"; a bare year is its January),
// and of a moment on the marketplace's local clock.
int monthsOf(const std::string& registration) {
  const auto digitsFrom = [&](std::size_t at) {
    std::size_t end = at;
    while (end < registration.size() && registration[end] >= '0' && registration[end] <= '9') ++end;
    return registration.substr(at, end - at);
  };
  const std::string yearText = digitsFrom(0);
  const bool hasMonth = registration.size() > yearText.size() && registration[yearText.size()] == '-';
  const long long year = wholeIn(yearText, 0, 9999).value_or(0);
  const long long month = hasMonth ? wholeIn(digitsFrom(yearText.size() + 1), 0, 99).value_or(1) : 1;
  return static_cast<int>(year * 12 + std::clamp(month, 1LL, 12LL) - 1);
}

int monthsAt(std::time_t at) {
  std::tm local{};
  localtime_r(&at, &local);
  return (local.tm_year + 1900) * 12 + local.tm_mon;
}

// The big cities value a little higher, named by the valuation's city codes or the marketplace's.
double cityFactor(const std::string& cityId) {
  static const char* const kDearer[] = {"110100", "310100", "440300", "201", "2401", "502"};
  return std::find(std::begin(kDearer), std::end(kDearer), cityId) != std::end(kDearer) ? 1.03 : 1.0;
}

// What a car of a model that cost `newPrice` new is worth after `ageMonths`, in mileage band 1..6
// and in the city, before each source's own view of it: 82% when driven away, then 12% less a year.
double depreciated(double newPrice, int ageMonths, int band, const std::string& cityId) {
  static const double bandFactor[] = {1.0, 0.97, 0.93, 0.88, 0.8, 0.7};
  return newPrice * 0.82 * std::pow(0.88, std::max(0, ageMonths) / 12.0) * bandFactor[std::clamp(band, 1, 6) - 1] *
         cityFactor(cityId);
}

// A listed car's own model: its title after the brand and series ("2011款 2.4L EX Navi").
std::string modelOf(const CatalogueCar& car) {
  const auto space = car.auctionName.find(' ');
  return space == std::string::npos ? "" : car.auctionName.substr(space + 1);
}

// The series a listed car belongs to, by its name or the brand's name and its name.
const Series* seriesOfCar(const std::vector<Series>& series, const CatalogueCar& car) {
  for (const auto& s : series)
    if (s.name == car.seriesName || s.name == car.brandName + car.seriesName) return &s;
  return nullptr;
}

std::vector<std::string> splitText(const std::string& text, char separator) {
  std::vector<std::string> out;
  std::string current;
  for (char c : text) {
    if (c == separator) {
      out.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  out.push_back(current);
  return out;
}

// A series' own trims: each model year from kNewestYear back to kOldestYear in each grade, the
// grades in the order they rise. A series' level is the new price of its newest year's first grade;
// each grade costs kGradeStep more than the first, each older year kYearStep less. A year's step is
// more than the whole span of the grades, so a trim of a newer year never costs less new than one
// of an older year.
constexpr int kNewestYear = 2016, kOldestYear = 2010;
constexpr const char* kGrades[] = {"1.6L 手动舒适型", "1.6L 自动舒适型", "2.0T 自动豪华型"};
constexpr double kGradeStep = 0.04, kYearStep = 0.9;
// A listed model's new price stands within this of each own trim of its year, either way: two trims
// of one car of one year are valued alike.
constexpr double kYearBand = 1.5;

double ownTrimPrice(double level, int year, int grade) {
  return level * (1.0 + kGradeStep * grade) * std::pow(kYearStep, kNewestYear - year);
}

// The level of a series whose cars are listed: the one that puts each listed model (priced new from
// its reserve) within kYearBand of each own trim of its year, midway (on a ratio scale) between the
// lowest and the highest such level. So a lone listed model costs about what the middle grade of
// its year does. None when the series has no listed model.
std::optional<double> levelOfListed(const std::vector<const Trim*>& listed) {
  if (listed.empty()) return std::nullopt;
  constexpr int kTopGrade = static_cast<int>(std::size(kGrades)) - 1;
  double lowest = 0, highest = std::numeric_limits<double>::infinity();
  for (const Trim* model : listed) {
    const int year = std::atoi(model->year.c_str());
    lowest = std::max(lowest, model->newPrice / (kYearBand * ownTrimPrice(1.0, year, 0)));
    highest = std::min(highest, model->newPrice * kYearBand / ownTrimPrice(1.0, year, kTopGrade));
  }
  // Listed models too far apart for one level to fit: the midway level misses both ends alike.
  return std::sqrt(lowest * highest);
}

const Catalogue& catalogue() {
  static const Catalogue built = [] {
    Catalogue c;
    int brandNumber = 100;
    int seriesNumber = 1000;
    std::map<std::string, std::string> brandIds;  // by name
    std::vector<std::pair<std::string, const BrandSeed*>> seeds;
    for (const auto& seed : brandSeeds()) {
      brandIds[seed.name] = std::to_string(++brandNumber);
      seeds.emplace_back(brandIds[seed.name], &seed);
    }
    for (const auto& seed : moreSeriesSeeds()) seeds.emplace_back(brandIds.at(seed.name), &seed);
    for (const auto& [brandId, seedPointer] : seeds) {
      const BrandSeed& seed = *seedPointer;
      for (const auto& makerPart : splitText(seed.series, ';')) {
        const auto colon = makerPart.find(':');
        const std::string maker = makerPart.substr(0, colon);
        for (const auto& entry : splitText(makerPart.substr(colon + 1), ',')) {
          const auto equals = entry.find('=');
          Series s{std::to_string(++seriesNumber), entry.substr(0, equals), maker, brandId, seed.name,
                   std::atof(entry.substr(equals + 1).c_str())};
          c.series.push_back(std::move(s));
        }
      }
    }
    // The listed cars' own models, numbered after the series' own trims. A model is priced new so that a
    // car of it, as listed (registered, driven and standing where it is), is valued at its reserve
    // price when the marketplace opens: the valuation tells a dealer what the seller asks.
    const std::time_t opened = demoNow();
    std::map<std::string, int> ownTrims;  // by series id
    for (const auto& car : CarCatalogue::seededCars(opened)) {
      const Series* s = seriesOfCar(c.series, car);
      const std::string model = modelOf(car);
      if (!s || model.size() < 7 || c.trimIdsByName.count(s->name + " " + model)) continue;
      Trim t;
      t.id = s->id + std::to_string(22 + ownTrims[s->id]++);
      t.name = s->name + " " + model;
      t.year = model.substr(0, model.find("款") == 4 ? 7 : 0);  // "2011款"
      if (t.year.empty()) t.year = (car.registDate.empty() ? localTimeTextAt(opened, "%Y") : car.registDate.substr(0, 4)) + "款";
      t.seriesId = s->id;
      const int age = car.registDate.empty() ? 0 : monthsAt(opened) - monthsOf(car.registDate);
      t.newPrice = CarCatalogue::hundreds(car.resPrice) / 100.0 /
                   depreciated(1.0, age, demoMileageBand(car.mile), car.cityId);
      c.trimIdsByName[t.name] = t.id;
      c.trims[t.id] = t;
    }
    // The listed models keep their tie to their reserves; the series' own trims are priced from its
    // level, set by those models where it has any, else by the seed.
    std::map<std::string, std::vector<const Trim*>> listed;  // by series id
    for (const auto& [id, t] : c.trims) listed[t.seriesId].push_back(&t);
    for (const auto& s : c.series) {
      const double level = levelOfListed(listed[s.id]).value_or(s.newPrice);
      int trimNumber = 0;
      for (int year = kNewestYear; year >= kOldestYear; --year) {
        for (int g = 0; g < static_cast<int>(std::size(kGrades)); ++g) {
          Trim t;
          t.id = s.id + std::to_string(++trimNumber);
          t.name = s.name + " " + std::to_string(year) + "款 " + kGrades[g];
          t.year = std::to_string(year) + "款";
          t.seriesId = s.id;
          t.newPrice = ownTrimPrice(level, year, g);
          c.trims[t.id] = t;
        }
      }
    }
    return c;
  }();
  return built;
}

Response increment(json data) { return Response::json({{"code", "1"}, {"message", "成功"}, {"data", std::move(data)}}); }

Response tokenRefused() { return Response::json({{"code", "0"}, {"message", "token错误"}, {"data", json::array()}}); }

Response brands(const std::string& baseUrl, const Request& r) {
  if (r.field("token") != token("")) return tokenRefused();
  json groups = json::array();
  int number = 100;
  for (const auto& seed : brandSeeds()) {
    json brand = {{"brandImg", baseUrl + "/Images/brands/logo.png?id=" + std::to_string(++number)},
                  {"modelname", seed.name},
                  {"py", seed.letter},
                  {"modelid", number},
                  {"order", number - 100},
                  {"kdm_status", 1}};
    if (groups.empty() || groups.back()["letter"] != seed.letter) {
      groups.push_back({{"letter", seed.letter}, {"content", json::array()}});
    }
    groups.back()["content"].push_back(std::move(brand));
  }
  return increment(std::move(groups));
}

Response seriesOf(const Request& r) {
  const std::string brand = r.field("modelname");
  if (r.field("token") != token(brand)) return tokenRefused();
  json groups = json::array();
  for (const auto& s : catalogue().series) {
    if (s.brand != brand) continue;
    // One group per maker, wherever its series stand in the list.
    auto group = std::find_if(groups.begin(), groups.end(), [&](const json& g) { return g["modelname"] == s.maker; });
    if (group == groups.end()) {
      groups.push_back({{"modelname", s.maker}, {"content", json::array()}});
      group = groups.end() - 1;
    }
    (*group)["content"].push_back({{"serialid", s.id},
                                        {"serialname", s.name},
                                        {"fld_type", "轿车"},
                                        {"fld_makeid", s.brandId},
                                        {"modelname", s.brand},
                                        {"kdm_status", 1},
                                        {"modelid", s.brandId},
                                        {"order", 1},
                                        {"fld_make", s.maker},
                                        {"carmodelid", std::stoi(s.id) + 5000}});
  }
  return increment(std::move(groups));
}

Response trimsOf(const Request& r) {
  const std::string serialId = r.field("serialid");
  if (r.field("token") != token(serialId)) return tokenRefused();
  json groups = json::array();
  for (const auto& [id, t] : catalogue().trims) {
    (void)id;
    if (t.seriesId != serialId) continue;
    json* group = nullptr;
    for (auto& g : groups)
      if (g["year"] == t.year) group = &g;
    if (!group) {
      groups.push_back({{"year", t.year}, {"content", json::array()}});
      group = &groups.back();
    }
    char price[32];
    std::snprintf(price, sizeof price, "%.2f", t.newPrice);
    (*group)["content"].push_back({{"fld_trimid", t.id},
                                   {"fld_trim", t.name},
                                   {"fld_ccsj", t.year.substr(0, 4) + "-03"},
                                   {"fld_cxnk", t.year.substr(0, 4)},
                                   {"fld_redcode", price},
                                   {"fld_makeid", serialId},
                                   {"fld_modelid", serialId}});
  }
  std::sort(groups.begin(), groups.end(), [](const json& a, const json& b) { return a["year"] > b["year"]; });
  return increment(std::move(groups));
}

// Provinces with their cities; the lookups' list adds whether a city needs the identification
// ("classa") and engine ("engine") numbers. 北京 has one city of its own name; 台湾 none.
struct CitySeed {
  const char* code;
  const char* name;
  bool needsVin, needsEngine;
};
struct ProvinceSeed {
  const char* code;
  const char* name;
  std::vector<CitySeed> cities;
};

const std::vector<ProvinceSeed>& provinceSeeds() {
  static const std::vector<ProvinceSeed> seeds = {
      {"11", "北京", {{"110100", "北京", false, true}}},
      {"31", "上海", {{"310100", "上海", true, true}}},
      {"44", "广东", {{"440100", "广州", false, true}, {"440300", "深圳", true, false}, {"440600", "佛山", false, false}}},
      {"32", "江苏", {{"320100", "南京", false, true}, {"320500", "苏州", true, true}, {"320200", "无锡", false, false}}},
      {"33", "浙江", {{"330100", "杭州", false, true}, {"330200", "宁波", false, false}, {"330300", "温州", true, false}}},
      {"51", "四川", {{"510100", "成都", false, true}, {"510700", "绵阳", false, false}}},
      {"37", "山东", {{"370100", "济南", false, true}, {"370200", "青岛", true, true}}},
      {"42", "湖北", {{"420100", "武汉", false, true}, {"420500", "宜昌", false, false}}},
      {"71", "台湾", {}},
  };
  return seeds;
}

json cityList(bool withNeeds) {
  json provinces = json::array();
  for (const auto& p : provinceSeeds()) {
    json cities = json::array();
    for (const auto& c : p.cities) {
      json city = {{"city_code", c.code}, {"city_name", c.name}};
      if (withNeeds) {
        city.update({{"classa", c.needsVin ? "1" : "0"},
                     {"classno", c.needsVin ? 6 : 0},
                     {"engine", c.needsEngine ? "1" : "0"},
                     {"engineno", c.needsEngine ? 6 : 0},
                     {"regist", "0"},
                     {"registno", 0}});
      }
      cities.push_back(std::move(city));
    }
    provinces.push_back({{"proince_code", p.code}, {"proince_name", p.name}, {"series", std::move(cities)}});
  }
  return provinces;
}

// A dealer's car counts, each the size of the list it opens (the my-cars lists of the catalogue, as
// the personal centre counts them): followed, bid on, bought, and the cars sold on with a price and
// without one. A dealer the marketplace does not know, or a marketplace without cars, has none.
json carCounts(const CoreMarket& market, const CarCatalogue* catalogue, const std::string& vendorId) {
  std::size_t followed = 0, bids = 0, bought = 0, priced = 0, unpriced = 0;
  const auto dealer = market.dealerForVendorId(vendorId);
  if (dealer && catalogue) {
    const std::string userId = userIdOf(*dealer);
    followed = followedCarRows(*catalogue, userId, "").size();
    bids = bidCarRows(*catalogue, userId, "").size();
    bought = boughtCarRows(*catalogue, userId).size();
    for (const auto& row : soldCarRows(*catalogue, vendorId)) ++(row.value("sell_price", "0") == "0" ? unpriced : priced);
  }
  return {{"attention_cnt", followed}, {"bid_cnt", bids}, {"selled_cnt", priced}, {"selling_cnt", unpriced},
          {"bought_cnt", bought}};
}

struct Source {
  const char* name;
  const char* picture;
  const char* site;
  double factor;
};

const Source kSources[] = {
    {"车300", "che300", "http://www.che300.com/pinggu", 1.0},
    {"精真估", "jingzhengu", "http://www.jingzhengu.com/guzhi", 0.98},
    {"公平价", "gongpingjia", "http://www.gongpingjia.com/price", 1.02},
};

std::string twoDecimals(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// The valuation's mileage bands, 1 (under 10,000 km) to 6.
constexpr long long kMostMileageBand = 6;

Response priceList(const std::string& baseUrl, const Request& r, std::time_t now) {
  const std::string trim = r.field("cartrimid");
  const std::string date = r.field("buycardate");
  const std::string mileage = r.field("mileage");
  Response reply;
  reply.contentType = "text/plain; charset=utf-8";
  const auto band = wholeIn(mileage, 1, kMostMileageBand);
  if (r.field("token") != token(trim + date + mileage) || !band) {
    reply.body = json{{"msgtype", 5}, {"msg", "参数错误"}, {"data", json::object()}}.dump();
    return reply;
  }
  const auto quotes = demoValuationQuotes(trim, date, static_cast<int>(*band), r.field("cityid"), now);
  for (std::size_t i = 0; i < std::size(kSources); ++i) {
    const Source& source = kSources[i];
    json message;
    if (quotes.empty()) {
      message = {{"msgtype", 5}, {"msg", "没有数据"}, {"data", json::object()}};
    } else {
      const DemoQuote& quote = quotes[i];
      message = {{"msgtype", 1},
                 {"msg", "成功"},
                 {"data",
                  {{"b2c", twoDecimals(quote.retail)},
                   {"b2b", twoDecimals(quote.trade)},
                   {"c2b", quote.tradeIn},
                   {"logo", baseUrl + "/Images/valuation/" + source.picture + ".png"},
                   {"name", source.name},
                   {"displayurl", std::string(source.site) + "?trim=" + trim}}}};
    }
    const std::string text = message.dump(-1, ' ', false, json::error_handler_t::replace) + kSeparator;
    const std::size_t half = text.size() / 2;
    // Cut at a byte that begins a character, so each piece is whole UTF-8 (as a real writer
    // flushing its buffer would not promise, but the client must not need).
    std::size_t cut = half;
    while (cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) ++cut;
    reply.pieces.push_back({0.35, text.substr(0, cut)});
    reply.pieces.push_back({0.3, text.substr(cut)});
  }
  reply.cutShortAfter = 4;  // two whole messages
  return reply;
}

Response picture() {
  Response png;
  png.body.assign(kLogoPng, sizeof(kLogoPng) - 1);
  png.contentType = "image/png";
  return png;
}

}  // namespace

int demoMileageBand(const std::string& mile) {
  const double tenThousandKm = std::atof(mile.c_str());
  int band = 1;
  for (const double top : {1.0, 3.0, 6.0, 10.0, 20.0}) band += tenThousandKm > top ? 1 : 0;
  return band;
}

std::vector<DemoQuote> demoValuationQuotes(const std::string& trimId, const std::string& registration, int band,
                                           const std::string& cityId, std::time_t at) {
  auto found = catalogue().trims.find(trimId);
  if (found == catalogue().trims.end()) return {};
  const double value = depreciated(found->second.newPrice, monthsAt(at) - monthsOf(registration), band, cityId);
  const auto cents = [](double v) { return std::round(v * 100) / 100; };
  std::vector<DemoQuote> quotes;
  for (const auto& source : kSources) {
    const double own = cents(value * source.factor);
    quotes.push_back({source.name, cents(own * 1.05), cents(own * 0.95), own * 0.9 < 0.01 ? 0.0 : cents(own * 0.9)});
  }
  return quotes;
}

int demoMarketValueHundreds(const CatalogueCar& car, std::time_t at) {
  const int reserve = CarCatalogue::hundreds(car.resPrice);
  const auto trim = demoTrimOfCar(car);
  if (!trim) return reserve;
  const std::string registration = car.registDate.size() >= 7 ? car.registDate.substr(0, 7) : localTimeTextAt(at, "%Y-%m");
  const auto quotes = demoValuationQuotes(trim->id, registration, demoMileageBand(car.mile), car.cityId, at);
  if (quotes.empty()) return reserve;
  double highest = 0;
  for (const auto& quote : quotes) highest = std::max(highest, quote.retail);
  return static_cast<int>(std::llround(highest * 100));
}

namespace {

DemoTrim demoTrimOf(const Trim& t) {
  for (const auto& s : catalogue().series) {
    if (s.id == t.seriesId) return DemoTrim{t.id, t.name, s.brand, s.name, t.year};
  }
  return DemoTrim{t.id, t.name, "", "", t.year};
}

}  // namespace

std::optional<DemoTrim> demoTrimOfSeries(const std::string& seriesName) {
  for (const auto& s : catalogue().series) {
    if (s.name != seriesName) continue;
    if (auto found = catalogue().trims.find(s.id + "1"); found != catalogue().trims.end()) return demoTrimOf(found->second);
  }
  return std::nullopt;
}

std::optional<DemoTrim> demoTrimOfCar(const CatalogueCar& car) {
  const Series* s = seriesOfCar(catalogue().series, car);
  if (!s) return std::nullopt;
  if (auto own = catalogue().trimIdsByName.find(s->name + " " + modelOf(car)); own != catalogue().trimIdsByName.end())
    return demoTrim(own->second);
  // A model the listings did not name: the series' first trim.
  return demoTrimOfSeries(s->name);
}

std::optional<std::string> demoBrandNameOfModelId(const std::string& modelId) {
  for (const auto& s : catalogue().series)
    if (s.brandId == modelId) return s.brand;
  return std::nullopt;
}

std::optional<std::string> demoSeriesNameOfCarModelId(const std::string& carModelId) {
  for (const auto& s : catalogue().series)
    if (std::to_string(std::stoi(s.id) + 5000) == carModelId) return s.name;
  return std::nullopt;
}

std::optional<DemoTrim> demoTrim(const std::string& trimId) {
  auto found = catalogue().trims.find(trimId);
  if (found == catalogue().trims.end()) return std::nullopt;
  return demoTrimOf(found->second);
}

void installValuationEndpoints(Server& server, const std::shared_ptr<CoreMarket>& market,
                               std::shared_ptr<CarCatalogue> cars) {
  const std::string baseUrl = market->baseUrl();
  const auto readsSigned = [](std::vector<std::string> fields) {
    return RouteShape{{}, {Signing::Kind::Token, std::move(fields)}, true, {}};
  };
  const RouteShape readsInSession{{}, {Signing::Kind::Session, {}}, true, {}};
  server.route("POST", "/increment/getmodels.ashx", [baseUrl](const Request& r) { return brands(baseUrl, r); }, readsSigned({}));
  server.route("POST", "/increment/getmodelserials.ashx", [](const Request& r) { return seriesOf(r); }, readsSigned({"modelname"}));
  server.route("POST", "/increment/getserialtrims.ashx", [](const Request& r) { return trimsOf(r); }, readsSigned({"serialid"}));
  server.route("POST", "/increment/partner_car/get_area_list.ashx", [market](const Request& r) {
    if (!market->sessionDealer(r)) return CoreMarket::sessionInvalidReply();
    return Response::json({{"code", "1"}, {"cityList", cityList(false)}});
  }, readsInSession);
  server.route("POST", "/queryservices/getcitys.ashx", [market](const Request& r) {
    if (!market->sessionDealer(r)) return CoreMarket::sessionInvalidReply();
    return Response::json({{"code", "1"}, {"cityList", cityList(true)}});
  }, readsInSession);
  server.route("POST", "/increment/GetCarCount.ashx", [market, cars](const Request& r) {
    const std::string dealer = r.field("dealer_id");
    if (dealer.empty() || r.field("token") != token(dealer)) {
      return Response::json({{"code", "0"}, {"message", "token错误"}});
    }
    // The token is made of the dealer id alone, so only the session says who asks.
    if (auto refused = market->ownerRefusal(r, dealer, [](const std::string& text) {
          return Response::json({{"code", "0"}, {"message", text}});
        })) {
      return *refused;
    }
    return Response::json({{"code", "1"}, {"message", "成功"}, {"data", carCounts(*market, cars.get(), dealer)}});
  }, readsSigned({"dealer_id"}));
  RouteShape prices = readsSigned({"cartrimid", "buycardate", "mileage"});
  prices.numbers = {NumberField::whole("mileage", 1, kMostMileageBand, "3")};
  prices.refusal = [](const Request&) {
    return Response::text(json{{"msgtype", 5}, {"msg", "参数错误"}, {"data", json::object()}}.dump());
  };
  server.route("POST", "/increment/GetPriceListAsync.ashx", [baseUrl, cars](const Request& r) {
    return priceList(baseUrl, r, cars ? cars->wallNow() : demoNow());
  }, prices);
  server.route("GET", "/Images/brands/logo.png", [](const Request&) { return picture(); }, RouteShape{{}, {}, true, {}});
  for (const auto& source : kSources) {
    server.route("GET", std::string("/Images/valuation/") + source.picture + ".png", [](const Request&) { return picture(); }, RouteShape{{}, {}, true, {}});
  }
}

}  // namespace demo
