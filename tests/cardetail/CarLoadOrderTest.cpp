// The car page's models take only the reply of their newest load, and the detail only a reply about
// the car it asked for: a reply of a load another one has followed reaches neither the model nor a
// callback, whatever order the replies come in.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "cardetail/CarDetailModel.h"
#include "cardetail/CarReportModel.h"
#include "tests/support/AppTestBase.h"

namespace app::test {
namespace {

using platform::Json;

std::string accepted(const Json& data) { return Json{{"result", "0"}, {"message", ""}, {"data", data}}.dump(); }

std::string detailOf(const std::string& car, const std::string& price) {
  return accepted({{"publishID", car}, {"highPrice", price}, {"startPrice", "10.00"}, {"state", "3"}});
}

std::string reportOf(const std::string& summary) {
  return accepted({{"summary", Json::array({summary})}, {"detail", Json::object()}});
}

class CarLoadOrderTest : public AppTestBase {
 protected:
  // The oldest running request whose form names `car`.
  std::shared_ptr<platform::HttpOperation> pendingAbout(const std::string& car) {
    for (const auto& operation : http().pending())
      for (const auto& [name, value] : operation->request().fields)
        if (value.find(car) != std::string::npos) return operation;
    return nullptr;
  }

  void answer(const std::string& car, const std::optional<std::string>& body) {
    auto operation = pendingAbout(car);
    ASSERT_TRUE(operation) << car;
    http().answer(operation, body ? platform::ScriptedReply::withBody(*body)
                                  : platform::ScriptedReply::failure(platform::HttpError::Kind::TimedOut));
    runUntilIdle();
  }
};

// Two loads on their way, answered in either order, each with a reply or a failure: only the
// newer one's answer counts.
TEST_F(CarLoadOrderTest, TheNewestDetailAndReportLoadWins) {
  struct Case {
    const char* name;
    bool olderFirst;                    // the older reply comes before the newer one
    bool olderFails, newerFails;
  };
  const Case cases[] = {
      {"older answered last", false, false, false},
      {"older answered first", true, false, false},
      {"older fails last", false, true, false},
      {"newer fails, older answered last", false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto detail = std::make_shared<CarDetailModel>();
    auto report = std::make_shared<CarReportModel>();
    std::vector<std::string> answers;
    detail->requestCarDetailWithAuctionId(
        "88001", [&](int code) { answers.push_back("detail 88001 " + std::to_string(code)); },
        [&] { answers.push_back("detail 88001 failed"); });
    report->requestCarReportWithAuctionId(
        "88001", [&] { answers.push_back("report 88001"); }, [&] { answers.push_back("report 88001 failed"); });
    detail->requestCarDetailWithAuctionId(
        "88002", [&](int code) { answers.push_back("detail 88002 " + std::to_string(code)); },
        [&] { answers.push_back("detail 88002 failed"); });
    report->requestCarReportWithAuctionId(
        "88002", [&] { answers.push_back("report 88002"); }, [&] { answers.push_back("report 88002 failed"); });
    runUntilIdle();

    const auto older = [&] {
      answer("88001", c.olderFails ? std::nullopt : std::optional(detailOf("88001", "7.20")));
      answer("88001", c.olderFails ? std::nullopt : std::optional(reportOf("旧车车况")));
    };
    if (c.olderFirst) older();
    answer("88002", c.newerFails ? std::nullopt : std::optional(detailOf("88002", "6.40")));
    answer("88002", c.newerFails ? std::nullopt : std::optional(reportOf("新车车况")));
    if (!c.olderFirst) older();

    if (c.newerFails) {
      EXPECT_EQ(answers, (std::vector<std::string>{"detail 88002 failed", "report 88002 failed"}));
      EXPECT_EQ(detail->publishID, "") << "the older reply came after the newer load";
      EXPECT_EQ(report->summaryString, "");
    } else {
      EXPECT_EQ(answers, (std::vector<std::string>{"detail 88002 0", "report 88002"}));
      EXPECT_EQ(detail->publishID, "88002");
      EXPECT_EQ(detail->highPrice, "6.40");
      EXPECT_NE(report->summaryString.find("新车车况"), std::string::npos) << report->summaryString;
    }
  }
}

// A detail that answers about another car than the one asked is no usable reply: the model keeps
// what it held and the failure runs.
TEST_F(CarLoadOrderTest, ADetailAboutAnotherCarThanAskedChangesNothing) {
  auto detail = std::make_shared<CarDetailModel>();
  int failures = 0;
  std::vector<int> codes;
  detail->requestCarDetailWithAuctionId("88001", [&](int code) { codes.push_back(code); }, [&] { ++failures; });
  runUntilIdle();
  answer("88001", detailOf("88001", "7.20"));
  ASSERT_EQ(detail->highPrice, "7.20");

  detail->requestCarDetailWithAuctionId("88001", [&](int code) { codes.push_back(code); }, [&] { ++failures; });
  runUntilIdle();
  answer("88001", detailOf("88009", "3.00"));
  EXPECT_EQ(codes, std::vector<int>{0});
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(detail->publishID, "88001");
  EXPECT_EQ(detail->highPrice, "7.20");
}

}  // namespace
}  // namespace app::test
