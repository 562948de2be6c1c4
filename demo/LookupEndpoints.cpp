/*
 * Answers six POST queries about cars: a plate's engine number and VIN, its traffic violations,
 * emission standards by model, by city and by level, and the list of cities. Each handler first
 * asks the market for the session's dealer and stops there if there is none. The data come from
 * the constant tables below and, for plates and trims, also from the car catalogue and demoTrim. A
 * violation query goes from city to plate to number check to violationsOf, which derives its rows
 * from a hash, so repeated queries agree. Results pass through answer(), which adds the outer
 * envelope.
 */
#include "demo/LookupEndpoints.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "demo/ValuationEndpoints.h"

namespace demo {

namespace {

using nlohmann::json;

// A city of the lookups. The violation list and the lookups know it by its own code; the car
// catalogue (and so the followed cars) by the market's city id, which is accepted as well.
struct LookupCity {
  // Ties the tables together: kOffices refers to a city by this code, areaList cuts the province
  // code from it, and violationsOf mixes it into the hash, so a changed code also changes the
  // generated violations.
  const char* code;
  const char* marketId;  // "" when the catalogue has no market there
  // Also a key: cityByName and standardOf compare it exactly, so it has to be spelled as in
  // cityStandards.
  const char* name;
  const char* province;
  // An unsupported city still appears in areaList and the emission lookups; only the violation
  // query turns it away.
  bool supported, needsVin, needsEngine;
};

// Built on the first call and not changed afterwards, so the pointers that cityByCode and
// cityByName return into it stay valid.
const std::vector<LookupCity>& lookupCities() {
  static const std::vector<LookupCity> cities = {
      {"110100", "201", "北京", "北京", true, false, true},   {"310100", "2401", "上海", "上海", true, true, true},
      {"440100", "501", "广州", "广东", true, false, true},   {"440300", "502", "深圳", "广东", true, true, false},
      {"440600", "", "佛山", "广东", true, false, false},     {"320100", "", "南京", "江苏", true, false, true},
      {"320500", "", "苏州", "江苏", true, true, true},       {"320200", "", "无锡", "江苏", true, false, false},
      {"330100", "3001", "杭州", "浙江", true, false, true},  {"330200", "", "宁波", "浙江", true, false, false},
      {"330300", "", "温州", "浙江", true, true, false},      {"510100", "2501", "成都", "四川", true, false, true},
      {"510700", "", "绵阳", "四川", true, false, false},     {"370100", "", "济南", "山东", true, false, true},
      {"370200", "", "青岛", "山东", true, true, true},       {"420100", "1201", "武汉", "湖北", true, false, true},
      {"420500", "", "宜昌", "湖北", true, false, false},     {"120100", "2601", "天津", "天津", false, true, true},
  };
  return cities;
}

const LookupCity* cityByCode(const std::string& code) {
  for (const auto& c : lookupCities()) {
    // Cities without a market have marketId "", so without the emptiness test an empty code would
    // match the first of them, 佛山.
    if (!code.empty() && (code == c.code || code == c.marketId)) return &c;
  }
  return nullptr;
}

const LookupCity* cityByName(const std::string& name) {
  for (const auto& c : lookupCities()) {
    if (name == c.name) return &c;
  }
  return nullptr;
}

// A plate the lookups know, with its numbers and city.
struct LookupPlate {
  std::string plate, vin, engine, cityName, cityCode;
  bool followed = false;  // the dealer follows the car
  int violations = -1;    // -1: as many as the plate's hash gives
};

// The last number of a row fixes how many violations are made: 粤B88888 has none and 京A12345 three,
// whichever city is asked.
const std::vector<LookupPlate>& seededPlates() {
  static const std::vector<LookupPlate> plates = {
      {"京A12345", "LSVAU2180N2183456", "EA2110897", "北京", "110100", false, 3},
      {"沪B67890", "LFV2A21K6D4012345", "CDZ005821", "上海", "310100", false, 2},
      {"粤B88888", "LGBH52E05EY001122", "HR16773201", "深圳", "440300", false, 0},
      {"津C24680", "LHGCM56307A008899", "K24Z3221001", "天津", "120100", false, 1},
  };
  return plates;
}

// Seeded plates win over the catalogue. The comparison is exact, so callers upper-case the plate
// first.
std::optional<LookupPlate> plateOf(const CarCatalogue& catalogue, const std::string& plate, const std::string& userId) {
  for (const auto& p : seededPlates()) {
    if (p.plate == plate) return p;
  }
  for (const auto& car : catalogue.carsWhere([&plate](const CatalogueCar& c) { return !c.licenseNumber.empty() && c.licenseNumber == plate; })) {
    // For a catalogue car cityId is the market's id, such as 201, which cityByCode accepts too.
    // violations keeps its -1, so the hash decides the count.
    LookupPlate found{car.licenseNumber, car.vin, car.engineNumber, car.cityName, car.cityId};
    found.followed = follows(car, userId);
    return found;
  }
  return std::nullopt;
}

std::string upper(std::string text) {
  // toupper is undefined for negative values, which the bytes of Chinese characters can be as
  // plain char, hence the cast. In the default C locale those bytes stay as they are, so 京a12345
  // becomes 京A12345.
  for (auto& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// 32-bit FNV-1a. Unsigned overflow wraps by definition, and the result is the same in each run,
// which std::hash doesn't promise.
unsigned hashOf(const std::string& text) {
  unsigned h = 2166136261u;
  for (unsigned char c : text) h = (h ^ c) * 16777619u;
  return h;
}

// A needed number passes when it is the car's, whole or as its last six characters.
bool numberMatches(const std::string& sent, const std::string& known) {
  if (sent.empty()) return false;
  // With no number on record, as for an unknown plate, anything but an empty text passes.
  if (known.empty()) return true;
  const std::string s = upper(sent), k = upper(known);
  // A tail of six or more characters is enough: for the 17 characters of LSVAU2180N2183456, 183456
  // is compared from position 11 and passes, while 83456 is too short. The size tests come first,
  // because the subtraction would wrap for a longer text and compare would throw.
  return s == k || (s.size() >= 6 && k.size() >= s.size() && k.compare(k.size() - s.size(), s.size(), s) == 0);
}

struct Offence {
  const char* act;
  int points, fine;
};
// violationsOf takes its index modulo the table's size, so adding an entry is possible but changes
// the offences that existing plates show.
constexpr Offence kOffences[] = {
    {"驾驶中型以上载客载货汽车、危险物品运输车辆以外的其他机动车行驶超过规定时速10%未达20%的", 3, 200},
    {"机动车违反规定停放、临时停车且驾驶人不在现场，妨碍其他车辆、行人通行的", 0, 200},
    {"不按导向车道行驶的", 2, 100},
    {"驾驶机动车违反道路交通信号灯通行的", 6, 200},
    {"机动车通过有灯控路口时，不按所需行进方向驶入导向车道的", 2, 100},
    {"驾车时有拨打、接听手持电话等妨碍安全驾驶的行为的", 2, 50},
};

std::vector<json> violationsOf(const LookupPlate& plate, const LookupCity& city) {
  // Uses the city's own code even when the market id was sent, so 201 and 110100 give the same
  // rows.
  const unsigned seed = hashOf(plate.plate + city.code);
  // A seeded count wins, zero included; otherwise the hash gives 0 to 3.
  const int count = plate.violations >= 0 ? plate.violations : static_cast<int>(seed % 4);
  std::vector<json> rows;
  for (int i = 0; i < count; ++i) {
    // Five steps on in a table of six is one step back, so neighbouring rows differ: starting at
    // index 2, the rows take 2, 1, 0.
    const Offence& o = kOffences[(seed / 7 + i * 5) % std::size(kOffences)];
    // Keeps the day within 1 to 27, valid in both months used below.
    const int day = 1 + (seed / 13 + i * 9) % 27;
    char date[32];
    // Even rows fall in November, odd ones in October: row 0 is at 08:30, row 1 at 09:31.
    std::snprintf(date, sizeof date, "2026-%s-%02d %02d:%02d:00", i % 2 ? "10" : "11", day, (8 + i) % 24, (30 + i) % 60);
    // From three rows on, the first is marked handled; with fewer, all are open.
    rows.push_back({{"area", std::string(city.name) + (i % 2 ? "市东三环中路与光华路交叉口" : "市滨河大道华强路口西向东")},
                    {"date", date},
                    {"act", o.act},
                    {"fen", std::to_string(o.points)},
                    {"money", std::to_string(o.fine)},
                    {"code", std::to_string(10390 + i)},
                    {"handled", i == 0 && count > 2 ? "1" : "0"}});
  }
  return rows;
}

// This outer result is the text "0" even when a violation query is refused; that query puts its
// own numeric result, 0 or 1, inside data.
Response answer(json data) { return Response::json({{"result", "0"}, {"message", ""}, {"data", std::move(data)}}); }

Response engineVin(const CoreMarket& market, const CarCatalogue& catalogue, const Request& request) {
  auto dealer = market.sessionDealer(request);
  if (!dealer) return CoreMarket::sessionInvalidReply();
  auto plate = plateOf(catalogue, upper(request.field("licensenumber")), userIdOf(*dealer));
  if (!plate) return answer(json::object());
  const LookupCity* city = cityByName(plate->cityName);
  // A city outside the table is reported as unsupported and as needing both numbers.
  return answer({{"Engine", plate->engine},
                 {"CarIdentityNumber", plate->vin},
                 {"CityName", plate->cityName},
                 {"CityCode", plate->cityCode},
                 {"IsSupport", city && city->supported},
                 {"IsNeedVin", !city || city->needsVin},
                 {"IsNeedEngine", !city || city->needsEngine}});
}

Response trafficViolation(const CoreMarket& market, const CarCatalogue& catalogue, const Request& request) {
  auto dealer = market.sessionDealer(request);
  if (!dealer) return CoreMarket::sessionInvalidReply();
  // With exceptions off, malformed text gives a discarded value. The object test must come before
  // req.value, which throws on other types.
  json req = json::parse(request.field("req"), nullptr, /*allow_exceptions=*/false);
  if (req.is_discarded() || !req.is_object() || req.value("hpzl", "") != "02") {
    return Response::json({{"result", "3"}, {"message", "请求参数错误"}});
  }
  auto refuse = [](const char* text) { return answer({{"result", 1}, {"data", text}}); };
  const LookupCity* city = cityByCode(req.value("city", ""));
  if (!city || !city->supported) return refuse(kLookupUnsupportedCityText);
  const std::string hphm = upper(req.value("hphm", ""));
  auto plate = plateOf(catalogue, hphm, userIdOf(*dealer));
  // An unknown plate is still answered: its empty numbers let any non-empty text through, and -1
  // leaves the count to the hash.
  LookupPlate known = plate.value_or(LookupPlate{hphm, "", "", city->name, city->code, false, -1});
  // A missing number and a wrong one get the same text. 佛山 needs neither, so both checks are
  // skipped there.
  if (city->needsVin && !numberMatches(req.value("classno", ""), known.vin)) return refuse(kLookupMissingNumberText);
  if (city->needsEngine && !numberMatches(req.value("engineno", ""), known.engine)) {
    return refuse(kLookupMissingNumberText);
  }
  const auto rows = violationsOf(known, *city);
  int count = 0, score = 0, fine = 0;
  for (const auto& row : rows) {
    // Handled rows stay in the list but not in the totals, so 京A12345 shows three rows and a count
    // of 2.
    if (row["handled"] != "0") continue;
    ++count;
    score += std::stoi(row["fen"].get<std::string>());
    fine += std::stoi(row["money"].get<std::string>());
  }
  return answer({{"result", 0},
                 {"city", city->name},
                 {"count", count},
                 {"score", score},
                 {"fine", fine},
                 {"list", rows},
                 {"isAttention", known.followed ? "1" : "0"}});
}

struct ModelSeed {
  const char* brand;
  const char* name;
  const char* standard;
  const char* date;
  // Must be lower case: the typed text is lower-cased before the comparison, but these words are
  // not.
  const char* keys;  // what a typed text may contain, besides brand and name
};
constexpr ModelSeed kModels[] = {
    {"大众", "SVW7167LSD 帕萨特 1.8TSI", "国五", "2014-06", "volkswagen passat"},
    {"大众", "FV7146FADBG 速腾 1.4T", "国五", "2015-03", "volkswagen sagitar"},
    {"大众", "SVW7162BMD 朗逸 1.6L", "国四", "2012-09", "volkswagen lavida"},
    {"丰田", "GTM7250GB 凯美瑞 2.5L", "国四", "2013-08", "toyota camry"},
    {"丰田", "TV7180GLXE 卡罗拉 1.8L", "国五", "2016-01", "toyota corolla"},
    {"本田", "HG7203AB 雅阁 2.0L", "国五", "2014-11", "honda accord"},
    {"本田", "DHW7182RCASE 思域 1.8L", "国四", "2011-05", "honda civic"},
    {"宝马", "BMW7200PL 320Li", "国五", "2015-07", "bmw 3"},
    {"奥迪", "FV7201TFCVTG A4L 2.0T", "国四", "2012-04", "audi a4l"},
    {"别克", "SGM7166MTA 英朗 1.6L", "国三", "2009-10", "buick excelle"},
};

bool contains(const std::string& haystack, const std::string& needle) {
  // find reports a hit at 0 for an empty needle, so without the first test an empty text would
  // match each model.
  return !needle.empty() && haystack.find(needle) != std::string::npos;
}

json modelJson(const ModelSeed& m) {
  return {{"Brand", m.brand}, {"Name", m.name}, {"EmissionStander", m.standard}, {"ProductDate", m.date}};
}

Response carModelEmission(const CoreMarket& market, const Request& request) {
  if (!market.sessionDealer(request)) return CoreMarket::sessionInvalidReply();
  json req = json::parse(request.field("req"), nullptr, /*allow_exceptions=*/false);
  if (req.is_discarded() || !req.is_object()) return Response::json({{"result", "3"}, {"message", "请求参数错误"}});
  json rows = json::array();
  // A trim id takes precedence: Code isn't read then, and an unknown trim gives an empty list, not
  // a text search.
  if (const std::string trimId = req.value("CarTrimID", ""); !trimId.empty()) {
    if (auto trim = demoTrim(trimId)) {
      const std::string year = trim->year.substr(0, 4);
      // Comparing years as text works for four digits: a 2014 trim gives 国五 here, a 2013 one 国四.
      // The second row is 国四 for both.
      rows.push_back({{"Brand", trim->brand},
                      {"Name", trim->name},
                      {"EmissionStander", year >= "2014" ? "国五" : "国四"},
                      {"ProductDate", year + "-03"}});
      rows.push_back({{"Brand", trim->brand},
                      {"Name", trim->name + "（进口）"},
                      {"EmissionStander", "国四"},
                      {"ProductDate", year + "-09"}});
    }
    return answer({{"Data", rows}});
  }
  std::string code;
  for (char c : req.value("Code", "")) {
    if (c != ' ') code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  for (const auto& m : kModels) {
    std::string name;
    for (char c : std::string(m.name)) name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Holds the name without spaces, to match code: "帕萨特 1.8" is typed, becomes 帕萨特1.8 and is
    // found in svw7167lsd帕萨特1.8tsi.
    std::string spaced;
    for (char c : name) {
      if (c != ' ') spaced += c;
    }
    // The brand is tested both ways, so 大众 and the longer 大众帕萨特 each list all three 大众 models.
    if (contains(std::string(m.brand), code) || contains(code, m.brand) || contains(spaced, code) ||
        contains(m.keys, code)) {
      rows.push_back(modelJson(m));
    }
  }
  return answer({{"Data", rows}});
}

json areaList() {
  json provinces = json::array();
  for (const auto& c : lookupCities()) {
    // Searches all provinces added so far, so a province's cities needn't be adjacent in the
    // table.
    auto at = std::find_if(provinces.begin(), provinces.end(),
                           [&](const json& p) { return p["proince_name"] == c.province; });
    if (at == provinces.end()) {
      // The first two digits of a city code serve as the province's: 440100 gives 44.
      provinces.push_back({{"proince_code", std::string(c.code).substr(0, 2)}, {"proince_name", c.province}, {"series", json::array()}});
      // push_back may move the elements and invalidate iterators, so the position is taken afresh.
      at = provinces.end() - 1;
    }
    (*at)["series"].push_back({{"city_code", c.code}, {"city_name", c.name}});
  }
  return provinces;
}

struct OfficeSeed {
  const char* city;
  const char* name;
  const char* address;
  const char* phone;
};
// A city may have several offices or none; with none, cityEmission sends an empty OfficeList.
constexpr OfficeSeed kOffices[] = {
    {"110100", "北京市公安局公安交通管理局车辆管理所", "北京市丰台区南四环西路188号", "010-12345678"},
    {"110100", "北京市车管所花乡分所", "北京市丰台区花乡四合庄路6号", "010 6789 1234 转 8001"},
    {"310100", "上海市公安局交通警察总队车辆管理所", "上海市闵行区华翔路2000号", "021-64471001"},
    {"440100", "广州市公安局交通警察支队车辆管理所", "广州市白云区机场路1168号", "020-83118122"},
    {"440300", "深圳市公安局交通警察局车辆管理所", "深圳市福田区笋岗西路3008号", "0755-83333333"},
    {"440300", "深圳市车管所宝安分所（咨询请到窗口）", "深圳市宝安区新安街道", "暂无"},
    {"330100", "杭州市公安局交通警察支队车辆管理所", "杭州市江干区石桥路278号", "0571-87280110"},
    {"510100", "成都市公安局交通管理局车辆管理所", "成都市金牛区蜀汉路198号", "028-86407114"},
    {"420100", "武汉市公安局交通管理局车辆管理所", "武汉市江汉区常青路120号", "027-85395110"},
    {"320100", "南京市公安局交通管理局车辆管理所", "南京市栖霞区马群", "025-84420110"},
};

// The standard each city sets for cars moved in (3: 国三, 4: 国四, 5: 国五), by province. Both
// emission pages read it: a city's own page names its standard, and a level's list holds every
// city whose standard that level meets.
struct CityStandard {
  const char* province;
  const char* city;
  int level;
};
// Keep a province's rows together, because citiesAccepting compares only with the last group it
// opened. New rows belong at the end of the table if the existing keys are to stay the same.
const std::vector<CityStandard>& cityStandards() {
  static const std::vector<CityStandard> standards = {
      {"北京", "北京", 5},
      {"天津", "天津", 5},
      {"上海", "上海", 5},
      {"广东", "广州", 5}, {"广东", "深圳", 5}, {"广东", "佛山", 4}, {"广东", "东莞", 4},
      {"广东", "珠海", 4}, {"广东", "中山", 3}, {"广东", "惠州", 3},
      {"江苏", "南京", 5}, {"江苏", "苏州", 5}, {"江苏", "无锡", 4}, {"江苏", "常州", 4}, {"江苏", "南通", 3},
      {"浙江", "杭州", 5}, {"浙江", "宁波", 4}, {"浙江", "温州", 4}, {"浙江", "嘉兴", 3},
      {"四川", "成都", 5}, {"四川", "绵阳", 4}, {"四川", "德阳", 3},
      {"山东", "济南", 5}, {"山东", "青岛", 5},
      {"湖北", "武汉", 5}, {"湖北", "宜昌", 4}, {"湖北", "襄阳", 3},
      {"河北", "石家庄", 4}, {"河北", "保定", 3}, {"河北", "唐山", 3}, {"河北", "邯郸", 2},
  };
  return standards;
}

// Gives 0 for a city the table lacks, which standardName turns into an empty text.
int standardOf(const std::string& cityName) {
  for (const auto& s : cityStandards()) {
    if (cityName == s.city) return s.level;
  }
  return 0;
}

const char* standardName(int level) {
  switch (level) {
    case 2: return "国二";
    case 3: return "国三";
    case 4: return "国四";
    case 5: return "国五";
    default: return "";
  }
}

Response cityEmission(const CoreMarket& market, const Request& request) {
  if (!market.sessionDealer(request)) return CoreMarket::sessionInvalidReply();
  // Here req is the bare city code, not JSON.
  const LookupCity* city = cityByCode(request.field("req"));
  if (!city) return Response::json({{"result", "3"}, {"message", "城市不存在"}});
  json offices = json::array();
  for (const auto& o : kOffices) {
    if (std::string(o.city) == city->code) offices.push_back({{"Address", o.address}, {"Name", o.name}, {"Phone", o.phone}});
  }
  return answer({{"EmissionStander", standardName(standardOf(city->name))}, {"OfficeList", offices}});
}

// The cities that accept a car of `level`: those whose standard it meets, grouped by province in
// the table's order; a province with none is left out.
json citiesAccepting(int level) {
  json out = json::array();
  int key = 0;
  for (const auto& s : cityStandards()) {
    // Counted before the filter, so a city's key doesn't depend on the level: 佛山, sixth in the
    // table, is 106 for levels 4 and 5. Level 2 leaves only 邯郸, with key 131.
    ++key;
    if (s.level > level) continue;
    if (out.empty() || out.back()["ProvinceName"] != s.province) {
      out.push_back({{"ProvinceName", s.province}, {"Citys", json::array()}});
    }
    out.back()["Citys"].push_back({{"key", std::to_string(100 + key)}, {"value", s.city}});
  }
  return out;
}

Response cityByEmission(const CoreMarket& market, const Request& request) {
  if (!market.sessionDealer(request)) return CoreMarket::sessionInvalidReply();
  const std::string level = request.field("req");
  // Only these four texts go on, so the stoi below can't throw.
  if (level != "5" && level != "4" && level != "3" && level != "2") {
    return Response::json({{"result", "3"}, {"message", "排放标准不正确"}});
  }
  return answer({{"Data", citiesAccepting(std::stoi(level))}});
}

}  // namespace

void installLookupEndpoints(Server& server, std::shared_ptr<CoreMarket> market, std::shared_ptr<CarCatalogue> catalogue) {
  const RouteShape readsInSession{{}, {Signing::Kind::Session, {}}, true, {}};
  // The lambdas hold copies of the shared pointers, which keeps the market and the catalogue alive
  // as long as the handlers exist.
  server.route("POST", "/queryservices/GetEngineVin.ashx",
               [market, catalogue](const Request& r) { return engineVin(*market, *catalogue, r); }, readsInSession);
  server.route("POST", "/queryservices/trafficviolation.ashx",
               [market, catalogue](const Request& r) { return trafficViolation(*market, *catalogue, r); }, readsInSession);
  server.route("POST", "/QueryServices/EmissionQueryForV3.ashx",
               [market](const Request& r) { return carModelEmission(*market, r); }, readsInSession);
  server.route("POST", "/QueryServices/QueryAreas.ashx", [market](const Request& r) {
    if (!market->sessionDealer(r)) return CoreMarket::sessionInvalidReply();
    return answer({{"cityList", areaList()}});
  }, readsInSession);
  server.route("POST", "/QueryServices/QueryEmissionByCity.ashx",
               [market](const Request& r) { return cityEmission(*market, r); }, readsInSession);
  server.route("POST", "/QueryServices/QueryCityByEmission.ashx",
               [market](const Request& r) { return cityByEmission(*market, r); }, readsInSession);
}

}  // namespace demo
