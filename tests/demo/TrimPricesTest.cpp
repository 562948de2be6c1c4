// The trims of a series are priced together: the car-choice page's own trims of one series, taken
// by model year and then by grade, cost more new and are valued higher one after another, and each
// listed car's own model, whose new price its reserve sets, stands close to the own trims of its
// year, so that two trims of one car of one year are valued alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "demo/CarCatalogue.h"
#include "demo/CoreEndpoints.h"
#include "demo/Server.h"
#include "demo/ValuationEndpoints.h"
#include "platform/foundation/Crypto.h"
#include "tests/demo/DemoCall.h"
#include "tests/demo/DemoDealerClient.h"
#include "tests/demo/ListedTrims.h"

namespace demo::trim_prices_test {
namespace {

using app::test::DemoDealerClient;
using app::test::textOf;
using nlohmann::json;

// How far apart a listed model's figures and those of an own trim of its year may stand, either way.
constexpr double kYearBand = 1.5;
// How much dearer each own trim of a series is than the one before it, at least.
constexpr double kOwnStep = 1.02;

struct ServedTrim {
  std::string id, name;
  int year = 0;
  int grade = -1;        // place in the series' grade list; -1 for a listed car's own model
  long long cents = 0;   // new price as served, in hundredths of 10,000 yuan
};

// A series of the car-choice page: its own trims by model year and grade, and the listed cars'
// own models.
struct ServedSeries {
  std::string name;
  std::vector<ServedTrim> own, listed;
};

long long centsOf(const std::string& text) { return std::llround(std::atof(text.c_str()) * 100); }

class TrimPrices : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(applySeed(server_, "default")); }

  json increment(const std::string& path, const std::string& key, const std::string& value) {
    return client_.increment(path, key, value);
  }

  // Every series as the car-choice page serves it, brand by brand.
  std::vector<ServedSeries> everySeries() {
    const std::set<std::string> listedModels = test::listedTrimIds();
    EXPECT_GT(listedModels.size(), 50u);
    const char* const grades[] = {"1.6L 手动舒适型", "1.6L 自动舒适型", "2.0T 自动豪华型"};
    std::vector<ServedSeries> all;
    std::size_t listedSeen = 0;
    for (const auto& letter : increment("/increment/getmodels.ashx", "", "")) {
      for (const auto& brand : letter["content"]) {
        for (const auto& maker : increment("/increment/getmodelserials.ashx", "modelname", textOf(brand, "modelname"))) {
          for (const auto& serial : maker["content"]) {
            ServedSeries series{textOf(serial, "serialname"), {}, {}};
            for (const auto& year : increment("/increment/getserialtrims.ashx", "serialid", textOf(serial, "serialid"))) {
              for (const auto& t : year["content"]) {
                ServedTrim trim{textOf(t, "fld_trimid"), textOf(t, "fld_trim"), std::atoi(textOf(year, "year").c_str()),
                                -1, centsOf(textOf(t, "fld_redcode"))};
                if (listedModels.count(trim.id)) {
                  series.listed.push_back(trim);
                  continue;
                }
                for (int g = 0; g < 3; ++g) {
                  if (trim.name == series.name + " " + std::to_string(trim.year) + "款 " + grades[g]) trim.grade = g;
                }
                EXPECT_GE(trim.grade, 0) << trim.name << " is neither a listed model nor of the grade list";
                series.own.push_back(trim);
              }
            }
            std::sort(series.own.begin(), series.own.end(), [](const ServedTrim& a, const ServedTrim& b) {
              return std::pair(a.year, a.grade) < std::pair(b.year, b.grade);
            });
            listedSeen += series.listed.size();
            all.push_back(std::move(series));
          }
        }
      }
    }
    EXPECT_GT(all.size(), 100u);
    EXPECT_EQ(listedSeen, listedModels.size());
    return all;
  }

  Server server_;
  DemoDealerClient client_{server_.port()};
};

// Each figure of `a` stands within `band` of the same figure of `b`, either way.
void expectFiguresWithin(const std::vector<DemoQuote>& a, const std::vector<DemoQuote>& b, double band) {
  ASSERT_EQ(a.size(), 3u);
  ASSERT_EQ(b.size(), 3u);
  for (std::size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE(a[i].source + " " + std::to_string(a[i].trade) + " against " + std::to_string(b[i].trade));
    const std::pair<double, double> figures[] = {
        {a[i].retail, b[i].retail}, {a[i].trade, b[i].trade}, {a[i].tradeIn, b[i].tradeIn}};
    for (const auto& [mine, theirs] : figures) {
      EXPECT_GT(mine, 0);
      EXPECT_LE(mine, theirs * band);
      EXPECT_GE(mine * band, theirs);
    }
  }
}

TEST_F(TrimPrices, TheOwnTrimsRiseByModelYearAndGradeAStepApart) {
  // One registration and mileage for every trim: this year's January, up to 30,000 km, in 北京.
  const std::time_t now = std::time(nullptr);
  const std::string registration = localTimeTextAt(now, "%Y-1-1");
  for (const auto& series : everySeries()) {
    SCOPED_TRACE(series.name);
    ASSERT_EQ(series.own.size(), 21u);
    for (std::size_t i = 1; i < series.own.size(); ++i) {
      const ServedTrim &trim = series.own[i], &before = series.own[i - 1];
      SCOPED_TRACE(trim.name + " after " + before.name);
      EXPECT_GE(trim.cents * 100, before.cents * 102) << trim.cents << " against " << before.cents;
      // Valued higher by the step in every figure, give or take the cents each is rounded to.
      const auto higher = demoValuationQuotes(trim.id, registration, 2, "110100", now);
      const auto lower = demoValuationQuotes(before.id, registration, 2, "110100", now);
      ASSERT_EQ(higher.size(), lower.size());
      for (std::size_t q = 0; q < higher.size(); ++q) {
        SCOPED_TRACE(higher[q].source);
        const std::pair<double, double> figures[] = {{higher[q].retail, lower[q].retail},
                                                     {higher[q].trade, lower[q].trade},
                                                     {higher[q].tradeIn, lower[q].tradeIn}};
        for (const auto& [dearer, cheaper] : figures) {
          EXPECT_GT(dearer, cheaper);
          EXPECT_GE(dearer, cheaper * kOwnStep - 0.02);
        }
      }
    }
  }
}

// Every listed model's new price stands within the band of each own trim of its year, and a car of
// either, registered in that year's October with 60,000-100,000 km in 上海, is valued within it too.
TEST_F(TrimPrices, EachListedModelStandsWithinABandOfItsYearsOwnTrims) {
  const std::time_t now = std::time(nullptr);
  int seriesWithModels = 0;
  for (const auto& series : everySeries()) {
    if (series.listed.empty()) continue;
    ++seriesWithModels;
    for (const auto& model : series.listed) {
      SCOPED_TRACE(model.name + " (" + model.id + ")");
      const std::string registration = std::to_string(model.year) + "-10-1";
      const auto modelQuotes = demoValuationQuotes(model.id, registration, 4, "310100", now);
      int ofItsYear = 0;
      for (const auto& trim : series.own) {
        if (trim.year != model.year) continue;
        ++ofItsYear;
        SCOPED_TRACE("against " + trim.name);
        EXPECT_LE(model.cents, trim.cents * kYearBand) << model.cents << " against " << trim.cents;
        EXPECT_GE(model.cents * kYearBand, trim.cents) << model.cents << " against " << trim.cents;
        expectFiguresWithin(modelQuotes, demoValuationQuotes(trim.id, registration, 4, "310100", now), kYearBand);
      }
      EXPECT_EQ(ofItsYear, 3) << "a listed model of a year the series has own trims of";
    }
  }
  EXPECT_GT(seriesWithModels, 50);
}

// The road a dealer takes: the price list values an ordinary trim of a car and the listed trim of
// its year alike (Q5 2012款, registered 2012-10, 60,000-100,000 km, 上海).
TEST_F(TrimPrices, ThePriceListValuesTwoTrimsOfOneYearAlike) {
  std::map<std::string, std::string> trimIds;  // by name
  for (const auto& series : everySeries()) {
    for (const auto* trims : {&series.own, &series.listed}) {
      for (const auto& trim : *trims) trimIds[trim.name] = trim.id;
    }
  }
  const auto trimIdOf = [&](const std::string& name) {
    EXPECT_EQ(trimIds.count(name), 1u) << name;
    return trimIds.count(name) ? trimIds.at(name) : std::string();
  };
  // The trade figures (批发价) each source gives a trim, from the streamed price list.
  const auto tradeFigures = [&](const std::string& trim) {
    const std::string date = "2012-10-1", band = "4";
    const std::string body =
        app::test::call(server_.port(), app::test::http::verb::post, "/increment/GetPriceListAsync.ashx",
                        app::test::formEncode({{"cartrimid", trim},
                                               {"buycardate", date},
                                               {"mileage", band},
                                               {"cityid", "310100"},
                                               {"token", platform::md5Lower(std::string(kTokenSalt) + trim + date + band)}}))
            .body;
    std::vector<double> figures;
    for (std::size_t at = 0, end; (end = body.find("**<br>**", at)) != std::string::npos; at = end + 8) {
      const json message = json::parse(body.substr(at, end - at), nullptr, false);
      figures.push_back(std::atof(textOf(message["data"], "b2b").c_str()));
    }
    EXPECT_EQ(figures.size(), 3u) << body;
    return figures;
  };
  const auto ordinary = tradeFigures(trimIdOf("Q5 2012款 2.0T 自动豪华型"));
  const auto listed = tradeFigures(trimIdOf("Q5 2012款 2.0TFSI 技术型"));
  ASSERT_EQ(ordinary.size(), listed.size());
  for (std::size_t i = 0; i < ordinary.size(); ++i) {
    EXPECT_GT(ordinary[i], 0);
    EXPECT_LE(ordinary[i], listed[i] * kYearBand) << ordinary[i] << " against " << listed[i];
    EXPECT_GE(ordinary[i] * kYearBand, listed[i]) << ordinary[i] << " against " << listed[i];
  }
}

}  // namespace
}  // namespace demo::trim_prices_test
