// The violation query form: the plate (a province character from the plate panel and six
// characters typed), the query city (from the city picker, or filled in by the plate lookup) and,
// when the city needs them, the identification and engine numbers; or a followed car. Checked
// entries open the results page with the form's own model; the history button opens the history.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/BaseViewController.h"
#include "lookups/LookupFollowedCarPicker.h"
#include "lookups/SearchIllegalModel.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextInput.h"

namespace app {

class IllegalHomeViewController : public BaseViewController,
                                  public platform::TableViewDataSource,
                                  public platform::TableViewDelegate,
                                  public platform::TextFieldDelegate {
 public:
  static constexpr double kInputCellHeight = 284;
  static constexpr double kButtonCellHeight = 140;
  static constexpr double kNumberRowHeight = 50;
  static constexpr char kPlateTips[] = "请输入6位车牌号码, 首位为字母";
  static constexpr char kCityTips[] = "请选择查询城市";
  static constexpr char kRecognizeNumberTips[] = "请输入正确的车架号";
  static constexpr char kEngineNumberTips[] = "请输入正确的发动机号";

  std::string className() const override { return "IllegalHomeViewController"; }

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // ---- actions ----
  void regionButtonClicked();
  void touchDownRegionButton();
  void touchExitRegionButton();
  void cityButtonClicked();
  void askButtonClicked();
  void closeHelpTipsButtonClicked();
  void clickAttentionButton();
  void clickHistoryButton();
  void searchButtonClicked();
  void resignKeyboard();
  // The plate lookup; its answer refreshes the form and runs a search that waits for it.
  void requestCarEngineAndRecognizeNumber();

  // ---- checks (true: the entry must be corrected) ----
  static bool checkPlateNumberIsValid(const std::optional<std::string>& plate);
  bool isShowCarPlateTips() const;
  bool isShowCityTips() const;
  bool isShowCarRecognizeNumberTips() const;
  bool isShowEngineNumberTips() const;

  // Takes a followed car into the model and opens its results.
  void takeFollowedCar(const FollowedCarForLookup& car);

  const std::shared_ptr<SearchIllegalModel>& model() const { return model_; }
  const std::shared_ptr<platform::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<platform::Button>& areaButton() const { return areaButton_; }
  const std::shared_ptr<platform::TextField>& plateNumberTextField() const { return plateNumberTextField_; }
  const std::shared_ptr<platform::Button>& cityButton() const { return cityButton_; }
  const std::shared_ptr<platform::View>& recognizeNumberView() const { return recognizeNumberView_; }
  const std::shared_ptr<platform::TextField>& recognizeNumberTextField() const { return recognizeNumberTextField_; }
  const std::shared_ptr<platform::View>& engineNumberView() const { return engineNumberView_; }
  const std::shared_ptr<platform::TextField>& engineNumberTextField() const { return engineNumberTextField_; }
  double engineNumberViewHeightConstrant() const { return engineNumberViewHeight_; }
  const std::shared_ptr<platform::Button>& searchButton() const { return searchButton_; }
  const std::shared_ptr<platform::Button>& attentionButton() const { return attentionButton_; }
  const std::shared_ptr<platform::Button>& historyButton() const { return historyButton_; }
  const std::shared_ptr<platform::View>& helpTipsView() const { return helpTipsView_; }

  int numberOfRowsInSection(platform::TableView& t, int section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& t,
                                                                 platform::IndexPath path) override;
  double heightForRowAtIndexPath(platform::TableView& t, platform::IndexPath path) override;
  void scrollViewWillBeginDragging(platform::ScrollView& s) override;

  bool shouldChangeCharactersInRange(platform::TextField& f, platform::TextRange range,
                                     const std::string& replacement) override;
  void textFieldDidBeginEditing(platform::TextField& f) override;
  void textFieldDidEndEditing(platform::TextField& f) override;
  bool textFieldShouldReturn(platform::TextField& f) override;

 private:
  void buildInputCell(double width);
  void buildButtonCell(double width);
  void buildHelpTips();
  void configInputCell();
  void layoutInputRows();
  void clearQueryFields();
  void takePlateArea(const std::string& area);
  void checkAndOpenResults();
  void openResults();
  void setTextFieldDelegates(bool attach);

  std::shared_ptr<SearchIllegalModel> model_;
  std::shared_ptr<platform::TableView> tableView_;
  std::shared_ptr<platform::TableViewCell> inputCell_, bottomButtonCell_;
  std::shared_ptr<platform::Button> areaButton_, cityButton_, recognizeNumberAskButton_, engineNumberAskButton_;
  std::shared_ptr<platform::TextField> plateNumberTextField_, recognizeNumberTextField_, engineNumberTextField_;
  std::shared_ptr<platform::View> recognizeNumberView_, engineNumberView_;
  double engineNumberViewHeight_ = kNumberRowHeight;
  std::shared_ptr<platform::Button> searchButton_, attentionButton_, historyButton_;
  std::shared_ptr<platform::View> helpTipsView_;
  std::shared_ptr<platform::Button> closeHelpButton_;
  // A tap on 查询 came while the plate lookup ran: the checks run when it ends.
  bool searchWaitsForLookup_ = false;
  // What the field being edited held when its editing began.
  std::string editingBeganWith_;
};

}  // namespace app
