// The tender confirmation sheet: its three lines from the check's figures, and its two buttons,
// which only report the tap.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "auction/TenderAlertViewController.h"
#include "platform/render/Render.h"
#include "platform/ui/Window.h"
#include "tests/support/PageTestBase.h"

namespace app::test {
namespace {

class TenderSheetTest : public PageTestBase {
 protected:
  // Written under the case's data folder, and into $KDM_KEEP_PICTURES when set.
  void render(const std::string& name) {
    std::string error;
    std::filesystem::create_directories(dataFolder());
    const auto path = dataFolder() / (name + ".png");
    ASSERT_TRUE(platform::renderWindowToPng(window(), path.string(), 2, &error)) << error;
    if (const char* keep = std::getenv("KDM_KEEP_PICTURES")) {
      std::filesystem::create_directories(keep);
      std::filesystem::copy_file(path, std::filesystem::path(keep) / (name + ".png"),
                                 std::filesystem::copy_options::overwrite_existing);
    }
  }
};

TEST_F(TenderSheetTest, ShowsThePriceTotalAndFeesAndReportsTheTaps) {
  auto sheet = std::make_shared<TenderAlertViewController>();
  sheet->setMyTenderPrice("12.3");
  sheet->setTotalFee("12.47");
  sheet->setTradeFee("1200");
  sheet->setServiceFee("500");
  int cancels = 0, confirms = 0;
  sheet->setCancelButtonClicked([&] { ++cancels; });
  sheet->setConfirmButtonClicked([&] { ++confirms; });
  present(sheet);
  runUntilIdle();

  auto price = sheet->myTenderPriceLabel();
  ASSERT_TRUE(price && price->attributedText());
  EXPECT_EQ(price->text(), "您的投标金额：12.30万元");
  // The five characters of the price, right after the full-width colon, in orange.
  for (std::size_t i : {7u, 11u}) {
    EXPECT_EQ(price->attributedText()->attributesAt(i).color, platform::Color::rgb(255, 132, 0)) << i;
  }
  EXPECT_FALSE(price->attributedText()->attributesAt(6).color);
  EXPECT_FALSE(price->attributedText()->attributesAt(12).color);
  EXPECT_EQ(sheet->heshouPriceLabel()->text(), "当前合手价：12.47万元");
  EXPECT_EQ(sheet->feeLabel()->text(), "包含交易佣金1200元，交付服务费500元。");
  EXPECT_EQ(sheet->bgView()->layer().cornerRadius(), 2);
  EXPECT_TRUE(sheet->confirmButton()->backgroundImageForState(platform::ControlState::Highlighted).has_value());
  render("tender-sheet");

  // The first tap answers; the sheet takes no second answer, on either button.
  ASSERT_TRUE(driver().tap(*sheet->cancelButton()));
  ASSERT_TRUE(driver().tap(*sheet->confirmButton()));
  ASSERT_TRUE(driver().tap(*sheet->cancelButton()));
  EXPECT_EQ(cancels, 1);
  EXPECT_EQ(confirms, 0);
  EXPECT_TRUE(sheet->view()->window()) << "the sheet does not dismiss itself";
}

}  // namespace
}  // namespace app::test
