/*
 * Holds the row where a buyer chooses how the car is transferred, the row with the viewing place,
 * and the request that submits the transfer choice together with its response. The rows show what
 * they are given and pass taps on through optional callbacks; they do not send the request
 * themselves. The request packs its fields into one JSON text, and the response reduces the served
 * result to one of three codes.
 */
#include "auction/FeeTexts.h"
#include "auction/KDMSelectTransferTypeAPI.h"
#include "auction/SelectTransferTypeCell.h"
#include "auction/SolemnStatementCell.h"
#include "cardetail/CarPageLook.h"
#include "core/ViewExtensions.h"

namespace app {

namespace {

const platform::Color kAmber = platform::Color::rgb(255, 182, 26);

// Highlighted and Selected share their colours and picture, so a button looks the same while
// pressed and once chosen. The caller adds it to a view and wires its action.
std::shared_ptr<platform::Button> choiceButton(const std::string& title) {
  auto button = platform::makeView<platform::Button>();
  button->setTitle(title, platform::ControlState::Normal);
  button->setTitleColor(platform::Color::rgb(51, 51, 51), platform::ControlState::Normal);
  button->setTitleColor(platform::Color::white(), platform::ControlState::Selected);
  button->setTitleColor(platform::Color::white(), platform::ControlState::Highlighted);
  button->setBackgroundImage(AuctionStateCell::stretchable("common_button_gray_line", 4), platform::ControlState::Normal);
  button->setBackgroundImage(AuctionStateCell::stretchable("orange_button_bg", 4), platform::ControlState::Highlighted);
  button->setBackgroundImage(AuctionStateCell::stretchable("orange_button_bg", 4), platform::ControlState::Selected);
  return button;
}

}  // namespace

// ---- transfer type ----

SelectTransferTypeCell::SelectTransferTypeCell() : AuctionStateCell(kLayoutName) {
  clockImageView_ = platform::makeView<platform::ImageView>();
  contentView()->addSubview(clockImageView_);
  timeLabel_ = addLabel(14, carpage::orange());
  lineView_ = platform::makeView<platform::View>();
  lineView_->setBackgroundColor(carpage::orange());
  contentView()->addSubview(lineView_);
  localButton_ = choiceButton("本地过户");
  outButton_ = choiceButton("外迁");
  confirmButton_ = platform::makeView<platform::Button>();
  confirmButton_->setTitle("确认", platform::ControlState::Normal);
  confirmButton_->setTitleColor(platform::Color::white(), platform::ControlState::Normal);
  confirmButton_->setBackgroundImage(AuctionStateCell::stretchable("conformButtonOrange", 4), platform::ControlState::Normal);
  for (const auto& b : {localButton_, outButton_, confirmButton_}) contentView()->addSubview(b);
  // The captured pointer stays good because the cell owns these buttons.
  localButton_->addTarget(this, platform::ControlEventTouchUpInside, [this](platform::Control&) { localButtonClickd(); });
  outButton_->addTarget(this, platform::ControlEventTouchUpInside, [this](platform::Control&) { outButtonClicked(); });
  confirmButton_->addTarget(this, platform::ControlEventTouchUpInside, [this](platform::Control&) { confirmButtonClicked(); });
}

void SelectTransferTypeCell::setStatusImageWithName(const std::string& imageName, const std::string& title,
                                                    const std::string& clockImageName) {
  statusImageView()->setImage(platform::Image::named(imageName));
  statusLabel()->setText(title);
  clockImageView_->setImage(platform::Image::named(clockImageName));
}

void SelectTransferTypeCell::setButtonSelectStatusWithMyTransferType(const std::string& transferType) {
  // 1 lights the local button, 3 lights neither, and any other number, such as 2 or 0, lights the
  // out button. This only sets the look; no callback runs.
  const long long t = FeeTexts::integerValue(transferType);
  localButton_->setSelected(t == 1);
  outButton_->setSelected(t != 1 && t != 3);
}

void SelectTransferTypeCell::showCountdown(const std::string& text) {
  // The range {0, 3} covers the three characters of "倒计时", which turn black. Both callers begin
  // their text with that word, and a prefix of another length would need another range.
  timeLabel_->setAttributedText(convertStrToAttributedString(text, {0, 3}, platform::Color::black(), std::nullopt));
}

void SelectTransferTypeCell::updateLeftTimeNoInBiddingWithSecond(const std::string& seconds) {
  // Takes whole seconds and shows them as hours and minutes, whereas the in-bidding variant prints
  // the seconds themselves.
  showCountdown("倒计时 " + FeeTexts::hoursAndMinutes(seconds));
}

void SelectTransferTypeCell::updateLeftTimeInBiddingWithSecond(const std::string& seconds) {
  // The seconds are not parsed or checked: "45" reads "倒计时 45秒", and any other text would appear
  // just as it came.
  showCountdown("倒计时 " + seconds + "秒");
}

void SelectTransferTypeCell::updateTimeLabelWaitBidWith(bool, const std::string& time) {
  timeLabel_->setText("今日" + time + "开始竞价拍卖！");
  // Text and line change colour together so that they keep matching. The countdown methods do not
  // set the line's colour.
  timeLabel_->setTextColor(kAmber);
  lineView_->setBackgroundColor(kAmber);
}

void SelectTransferTypeCell::localButtonClickd() {
  // The two buttons act as a pair, so each handler sets both. The look changes before the callback
  // runs, which lets the page override it from there with setButtonSelectStatusWithMyTransferType.
  // Tapping the button already chosen reports again.
  localButton_->setSelected(true);
  outButton_->setSelected(false);
  if (localButtonClickedBlock_) localButtonClickedBlock_();
}

void SelectTransferTypeCell::outButtonClicked() {
  outButton_->setSelected(true);
  localButton_->setSelected(false);
  if (outButtonClickedBlock_) outButtonClickedBlock_();
}

void SelectTransferTypeCell::confirmButtonClicked() {
  // The callback carries no choice, so the page has to know it from the two choice callbacks or
  // from the value it set itself.
  if (confirmButtonClickedBlock_) confirmButtonClickedBlock_();
}

void SelectTransferTypeCell::layoutSubviews() {
  AuctionStateCell::layoutSubviews();
  const double w = contentWidth();
  clockImageView_->setFrame({kMargin, 44, 16, 16});
  timeLabel_->setFrame({kMargin + 22, 40, w - 2 * kMargin - 22, 24});
  lineView_->setFrame({kMargin, 72, w - 2 * kMargin, 1});
  // Two equal halves with a gap of 10 between them. With 345 between the margins each is 167.5
  // wide, and the second starts 177.5 in and ends exactly at the right margin.
  const double half = (w - 2 * kMargin - 10) / 2;
  localButton_->setFrame({kMargin, 90, half, 40});
  outButton_->setFrame({kMargin + half + 10, 90, half, 40});
  confirmButton_->setFrame({kMargin, 150, w - 2 * kMargin, 40});
}

// ---- the viewing place ----

SolemnStatementCell::SolemnStatementCell() : TableViewCell(platform::TableViewCellStyle::Default, kLayoutName) {
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  setBackgroundColor(platform::Color::white());
  addressLabel_ = platform::makeView<platform::Label>();
  addressLabel_->setFont(platform::Font::system(14));
  addressLabel_->setNumberOfLines(2);
  parkingNumLabel_ = platform::makeView<platform::Label>();
  parkingNumLabel_->setFont(platform::Font::system(14));
  goToMapButton_ = platform::makeView<platform::Button>();
  goToMapButton_->setTitle("查看地图", platform::ControlState::Normal);
  goToMapButton_->setTitleColor(platform::Color::rgb(51, 51, 51), platform::ControlState::Normal);
  goToMapButton_->setBackgroundImage(AuctionStateCell::stretchable("common_button_gray_line", 2), platform::ControlState::Normal);
  goToMapButton_->setBackgroundImage(AuctionStateCell::stretchable("common_button_white_pressed", 2), platform::ControlState::Highlighted);
  goToMapButton_->setTitleColor(carpage::orange(), platform::ControlState::Highlighted);
  goToMapButton_->addTarget(this, platform::ControlEventTouchUpInside, [this](platform::Control&) { goToMapButtonClicked(); });
  // The element type is spelled out because the list mixes labels and a button, from which a plain
  // braced list could not deduce one type.
  for (const auto& v : std::initializer_list<std::shared_ptr<platform::View>>{addressLabel_, parkingNumLabel_, goToMapButton_}) {
    contentView()->addSubview(v);
  }
}

// Types 1 and 3 get a header of 45, and any other type gets 0, which collapses it. The height is
// taken from isShouldShow so that the two cannot disagree.
double SolemnStatementCell::headerHeightWithReportType(long reportType) { return isShouldShow(reportType) ? 45 : 0; }

bool SolemnStatementCell::isShouldShow(long reportType) { return reportType == 1 || reportType == 3; }

void SolemnStatementCell::goToMapButtonClicked() {
  if (goToMapButtonClicked_) goToMapButtonClicked_();
}

void SolemnStatementCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  const double w = contentView()->bounds().width();
  // The texts give up 90 on the right for the 80 wide button and a gap of 10. In a width of 375
  // they end at 270 and the button starts at 280.
  addressLabel_->setFrame({15, 10, w - 30 - 90, 44});
  parkingNumLabel_->setFrame({15, 60, w - 30 - 90, 30});
  goToMapButton_->setFrame({w - 15 - 80, 32, 80, 36});
}

// ---- the request ----

KDMParams KDMSelectTransferTypeAPI::params() const {
  // A missing auction or city id goes out as empty text, so every key is present in each request.
  // The transfer type is sent as a number, while the two modes are the text "1". The address name
  // and both modes are fixed and do not depend on the buyer's choice.
  const platform::Json req = {{"auctionId", auctionId_.value_or("")},
                              {"transferType", FeeTexts::integerValue(transferType_)},
                              {"sysAddressName", "未填写"},
                              {"tstPayMode", "1"},
                              {"tstPickUpMode", "1"},
                              {"carCityID", cityId_.value_or("")}};
  // The whole object travels as text under "req"; the session id stays outside it as a parameter
  // of its own.
  return {{"req", platform::convertJsonToString(req)}, {"sessionId", sessionId_.value_or("")}};
}

void KDMSelectTransferTypeResponse::initWithDictionary(const std::optional<platform::Json>& dictionary) {
  KDMNetworkResponseBase::initWithDictionary(dictionary);
  std::string result;
  // The test on the data comes first because the dictionary is optional and is dereferenced right
  // after it.
  if (requiredData(dictionary) && dictionary->contains("result")) {
    const auto& value = (*dictionary)["result"];
    // The result may be served as text or as an integer, and both end up as text, so "99" and 99
    // count the same. Other kinds, such as null or 99.0, leave it empty.
    if (value.is_string()) result = value.get<std::string>();
    else if (value.is_number_integer()) result = std::to_string(value.get<long long>());
  }
  // "0" gives 0, "99" gives 1 and everything else gives 2. Missing data also lands on 2, so it
  // cannot be mistaken for the "0" result.
  apiResult_ = result == "0" ? 0 : result == "99" ? 1 : 2;
}

}  // namespace app
