// The trims of a series are priced apart: the car-choice page's trims of one series, taken by model
// year and then by grade, cost more new and are valued higher one after another, and each stands
// between the listed cars' own models of the years around it, whose prices their reserves set.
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
#include "tests/demo/DemoDealerClient.h"
#include "tests/demo/ListedTrims.h"

namespace demo::trim_prices_test {
namespace {

using app::test::DemoDealerClient;
using app::test::textOf;
using nlohmann::json;

class TrimPrices : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(applySeed(server_, "default")); }

  json increment(const std::string& path, const std::string& key, const std::string& value) {
    return client_.increment(path, key, value);
  }

  Server server_;
  DemoDealerClient client_{server_.port()};
};

struct ServedTrim {
  std::string id, name;
  int year = 0;
  int grade = -1;        // place in the series' grade list; -1 for a listed car's own model
  long long cents = 0;   // new price as served, in hundredths of 10,000 yuan
  std::vector<DemoQuote> quotes;
};

long long centsOf(const std::string& text) { return std::llround(std::atof(text.c_str()) * 100); }

// Every figure of `higher` is above the same figure of `lower`.
void expectValuedAbove(const ServedTrim& higher, const ServedTrim& lower) {
  ASSERT_EQ(higher.quotes.size(), lower.quotes.size());
  for (std::size_t i = 0; i < higher.quotes.size(); ++i) {
    SCOPED_TRACE(higher.quotes[i].source);
    EXPECT_GT(higher.quotes[i].retail, lower.quotes[i].retail);
    EXPECT_GT(higher.quotes[i].trade, lower.quotes[i].trade);
    EXPECT_GT(higher.quotes[i].tradeIn, lower.quotes[i].tradeIn);
  }
}

TEST_F(TrimPrices, ANewerYearOrABetterGradeCostsMoreAndIsValuedHigher) {
  const std::set<std::string> listedModels = test::listedTrimIds();
  ASSERT_GT(listedModels.size(), 20u);
  const char* const grades[] = {"1.6L 手动舒适型", "1.6L 自动舒适型", "2.0T 自动豪华型"};
  // One registration and mileage for every trim: this year's January, up to 30,000 km, in 北京.
  const std::time_t now = std::time(nullptr);
  const std::string registration = localTimeTextAt(now, "%Y-1-1");

  int series = 0, listedSeen = 0;
  for (const auto& letter : increment("/increment/getmodels.ashx", "", "")) {
    for (const auto& brand : letter["content"]) {
      for (const auto& maker : increment("/increment/getmodelserials.ashx", "modelname", textOf(brand, "modelname"))) {
        for (const auto& serial : maker["content"]) {
          const std::string serialName = textOf(serial, "serialname");
          SCOPED_TRACE(serialName + " (" + textOf(serial, "serialid") + ")");
          std::vector<ServedTrim> own, listed;
          for (const auto& year : increment("/increment/getserialtrims.ashx", "serialid", textOf(serial, "serialid"))) {
            for (const auto& t : year["content"]) {
              ServedTrim trim{textOf(t, "fld_trimid"), textOf(t, "fld_trim"),
                              std::atoi(textOf(year, "year").c_str()), -1, centsOf(textOf(t, "fld_redcode")), {}};
              trim.quotes = demoValuationQuotes(trim.id, registration, 2, "110100", now);
              ASSERT_EQ(trim.quotes.size(), 3u) << trim.name;
              if (listedModels.count(trim.id)) {
                listed.push_back(trim);
                continue;
              }
              for (int g = 0; g < 3; ++g) {
                if (trim.name == serialName + " " + std::to_string(trim.year) + "款 " + grades[g]) trim.grade = g;
              }
              ASSERT_GE(trim.grade, 0) << trim.name << " is neither a listed model nor of the grade list";
              own.push_back(trim);
            }
          }
          ++series;
          listedSeen += static_cast<int>(listed.size());
          std::sort(own.begin(), own.end(), [](const ServedTrim& a, const ServedTrim& b) {
            return std::pair(a.year, a.grade) < std::pair(b.year, b.grade);
          });
          ASSERT_EQ(own.size(), 21u);
          for (std::size_t i = 1; i < own.size(); ++i) {
            SCOPED_TRACE(own[i].name + " after " + own[i - 1].name);
            EXPECT_GT(own[i].cents, own[i - 1].cents);
            expectValuedAbove(own[i], own[i - 1]);
          }
          for (const auto& model : listed) {
            for (const auto& trim : own) {
              if (trim.year == model.year) continue;
              SCOPED_TRACE(trim.name + " against the listed " + model.name);
              const ServedTrim& newer = trim.year > model.year ? trim : model;
              const ServedTrim& older = trim.year > model.year ? model : trim;
              EXPECT_GT(newer.cents, older.cents);
              expectValuedAbove(newer, older);
            }
          }
        }
      }
    }
  }
  EXPECT_GT(series, 100);
  EXPECT_EQ(listedSeen, static_cast<int>(listedModels.size()));
}

}  // namespace
}  // namespace demo::trim_prices_test
