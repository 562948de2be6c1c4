// The report rows of the car page.
#include "cardetail/BodyAndPainRepairImageCell.h"
#include "cardetail/CarPageLook.h"
#include "cardetail/CarPagePictures.h"
#include "cardetail/ConditionSummaryCell.h"
#include "cardetail/DamageDiagramImageCell.h"
#include "cardetail/LevelDamageCell.h"
#include "cardetail/OtherDamgeEntryCell.h"
#include "cardetail/ReportInfoItemCell.h"
#include "cardetail/DamageSectionNoteCell.h"

namespace app {

namespace {

// Builds the rows of the car page's report: text rows, severity rows and picture rows. Each
// constructor creates its subviews once, the setters change only their text, pictures or line, and
// layoutSubviews places them with fixed margins. The wrapping text rows also measure themselves,
// at the same label width that layoutSubviews uses, so their text has to be set before
// compressedFittingHeight is asked. The repair picture row decides from the report type and the
// picture list whether it and its header appear.
constexpr double kRowPadding = 15;
constexpr double kTextPadding = 12;

// The view comes back without a frame or a parent; the caller adds it and gives it its thickness
// in layoutSubviews.
std::shared_ptr<platform::View> separator() {
  auto line = platform::makeView<platform::View>();
  line->setBackgroundColor(platform::Color::rgb(230, 230, 230));
  return line;
}

// Measures at the label's preferred width and not at its current frame, so a height can be had
// before the row was ever laid out. The constructor has to set that width first.
double labelHeight(const platform::Label& label) {
  return label.sizeThatFits({label.preferredMaxLayoutWidth(), 0}).height;
}

}  // namespace

// ---- name and value ----

ReportInfoItemCell::ReportInfoItemCell() {
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  setBackgroundColor(platform::Color::white());
  nameLabel_ = carpage::makeLabel(14, platform::Color::rgb(150, 150, 150));
  contentLabel_ = carpage::makeLabel(14, carpage::plainText(), 0);
  // 168 is the value's left edge, 153, plus a right margin of 15; on a screen 375 wide the value
  // gets 207 and ends at 360. Change it together with the 153 in layoutSubviews.
  contentLabel_->setPreferredMaxLayoutWidth(carpage::screenWidth() - 168);
  lineImageView_ = platform::makeView<platform::ImageView>();
  lineImageView_->setBackgroundColor(platform::Color::rgb(230, 230, 230));
  contentView()->addSubview(nameLabel_);
  contentView()->addSubview(contentLabel_);
  contentView()->addSubview(lineImageView_);
}

// Only the value counts, since the name has a fixed frame 18 high. kMinimumHeight is not applied
// here: a value 17 high gives 15 + 17 + 15 = 47, below the 55 of that constant.
double ReportInfoItemCell::compressedFittingHeight() const {
  return kRowPadding + labelHeight(*contentLabel_) + kRowPadding;
}

void ReportInfoItemCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  const double width = bounds().size.width;
  const double height = bounds().size.height;
  nameLabel_->setFrame({15, kRowPadding, 130, 18});
  contentLabel_->setFrame({153, kRowPadding, contentLabel_->preferredMaxLayoutWidth(), labelHeight(*contentLabel_)});
  // Placed from the actual row height, so the line stays on the bottom edge when the row is taller
  // than its measured text.
  lineImageView_->setFrame({15, height - 0.5, width - 15, 0.5});
}

void ReportInfoItemCell::setNameLabelTextWithString(const std::string& name) { nameLabel_->setText(name); }
void ReportInfoItemCell::setContentLabelTextWithString(const std::string& content) {
  // The line spacing is part of the text that labelHeight measures, so a row whose value changes
  // needs its height asked again.
  contentLabel_->setAttributedText(carpage::withLineSpacing(content, 2));
}
// The hidden state stays with the cell until showLine, so a cell used for another row needs one of
// the two calls again.
void ReportInfoItemCell::hideLine() { lineImageView_->setHidden(true); }
void ReportInfoItemCell::showLine() { lineImageView_->setHidden(false); }

// ---- summary and special note ----

ConditionSummaryCell::ConditionSummaryCell() {
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  setBackgroundColor(platform::Color::white());
  contentLabel_ = carpage::makeLabel(14, carpage::plainText(), 0);
  // Leaves 15 on either side: 345 on a screen 375 wide. layoutSubviews reads this same width back,
  // so the text wraps as it was measured.
  contentLabel_->setPreferredMaxLayoutWidth(carpage::screenWidth() - 30);
  contentView()->addSubview(contentLabel_);
}

double ConditionSummaryCell::compressedFittingHeight() const {
  return kTextPadding + labelHeight(*contentLabel_) + kTextPadding;
}

void ConditionSummaryCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  contentLabel_->setFrame({15, kTextPadding, contentLabel_->preferredMaxLayoutWidth(), labelHeight(*contentLabel_)});
}

void ConditionSummaryCell::setContentLabelTextWithString(const std::string& content) {
  contentLabel_->setAttributedText(carpage::withLineSpacing(content, 4));
}

SpecialNoteCell::SpecialNoteCell() {
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  setBackgroundColor(platform::Color::white());
  noteLabel_ = carpage::makeLabel(14, carpage::plainText(), 0);
  noteLabel_->setPreferredMaxLayoutWidth(carpage::screenWidth() - 30);
  contentView()->addSubview(noteLabel_);
}

double SpecialNoteCell::compressedFittingHeight() const { return kTextPadding + labelHeight(*noteLabel_) + kTextPadding; }

void SpecialNoteCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  noteLabel_->setFrame({15, kTextPadding, noteLabel_->preferredMaxLayoutWidth(), labelHeight(*noteLabel_)});
}

// Plain text without added line spacing, unlike the summary row, although both rows have the same
// margins and padding.
void SpecialNoteCell::setSpecialNoteWith(const std::string& note) { noteLabel_->setText(note); }

// ---- severity rows and the other-damage entry ----

LevelDamageCell::LevelDamageCell() {
  // The selection style is left at its default here, where the text rows above turn it off.
  setBackgroundColor(platform::Color::white());
  circleView_ = platform::makeView<platform::ImageView>();
  titleLabel_ = carpage::makeLabel(15, carpage::plainText());
  lookLabel_ = carpage::makeLabel(14, carpage::disabledText());
  lookLabel_->setText("查看");
  lookLabel_->setTextAlignment(platform::TextAlignment::Right);
  lineView_ = separator();
  // The element type is spelled out because the views are of different classes; a bare braced list
  // could not deduce one common type for them.
  for (auto view : std::initializer_list<std::shared_ptr<platform::View>>{circleView_, titleLabel_, lookLabel_, lineView_}) {
    contentView()->addSubview(view);
  }
}

void LevelDamageCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  const double width = bounds().size.width;
  circleView_->setFrame({15, 20, 14, 14});
  // The title ends at width - 103, which keeps 28 free before the look label at width - 75.
  titleLabel_->setFrame({37, 17, width - 140, 20});
  lookLabel_->setFrame({width - 75, 17, 60, 20});
  // The line fills 54.5 to 55 whatever the bounds say, so it lies on the bottom edge only in a row
  // 55 high.
  lineView_->setFrame({15, 54.5, width - 15, 0.5});
}

void LevelDamageCell::setCircleImageWithImageName(const std::string& imageName, const std::string& title) {
  circleView_->setImage(platform::Image::named(imageName));
  titleLabel_->setText(title);
}
void LevelDamageCell::hideLine() { lineView_->setHidden(true); }
void LevelDamageCell::showLine() { lineView_->setHidden(false); }

OtherDamgeEntryCell::OtherDamgeEntryCell() {
  setBackgroundColor(platform::Color::white());
  // An uncoloured view replaces the default selected background, so the row can still be selected
  // without the usual tint.
  setSelectedBackgroundView(platform::makeView<platform::View>());
  nameLabel_ = carpage::makeLabel(15, carpage::plainText());
  contentView()->addSubview(nameLabel_);
}

void OtherDamgeEntryCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  nameLabel_->setFrame({15, 15, bounds().size.width - 30, 20});
}

// ---- pictures ----

DamageDiagramImageCell::DamageDiagramImageCell() {
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  setBackgroundColor(platform::Color::white());
  damageImageView_ = platform::makeView<platform::ImageView>();
  // Fits the whole diagram into its frame without cropping or stretching it; spare room stays
  // empty.
  damageImageView_->setContentMode(platform::ContentMode::ScaleAspectFit);
  contentView()->addSubview(damageImageView_);
}

void DamageDiagramImageCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  // The picture reaches down to 218, so the row has to be at least that high.
  // SkeletonDamageImageCell inherits this layout.
  damageImageView_->setFrame({15, 10, bounds().size.width - 30, 208});
}

void DamageDiagramImageCell::setDamageViewImageWithUrlString(const std::string& url) {
  CarPagePictures::setImage(damageImageView_, url);
}

namespace {
// Entry `i` of the five pictures; a missing entry is an empty address.
std::string fiveImageAt(const std::vector<std::string>& images, std::size_t i) {
  return i < images.size() ? images[i] : std::string();
}
// A list shorter than five, the empty one included, lacks the photos it does not hold.
bool repairRowShows(long reportType, const std::vector<std::string>& images) {
  // These two report types never show the row, whatever pictures they carry.
  if (reportType == 1 || reportType == 3) return false;
  // Only the first and the fifth entry decide. A list with both filled and blanks between them
  // shows the row; a list of four does not, because entry 4 then reads as empty.
  return !fiveImageAt(images, 0).empty() && !fiveImageAt(images, 4).empty();
}
}  // namespace

double BodyAndPainRepairImageCell::headerHeightWithReportType(long reportType,
                                                              const std::vector<std::string>& fiveImages) {
  // Uses the same test as isShouldShow, so the header has its 45 exactly when that method returns
  // 1, and no header is left standing over a missing row.
  return repairRowShows(reportType, fiveImages) ? 45 : 0;
}

int BodyAndPainRepairImageCell::isShouldShow(long reportType, const std::vector<std::string>& fiveImages) {
  return repairRowShows(reportType, fiveImages) ? 1 : 0;
}

BodyAndPainRepairImageCell::BodyAndPainRepairImageCell() {
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  setBackgroundColor(platform::Color::white());
  yellowCircle_ = platform::makeView<platform::ImageView>();
  redCircle_ = platform::makeView<platform::ImageView>();
  // The pairs hold copies of the shared pointers, so the styling still reaches the member views
  // themselves.
  for (auto& [circle, colour] : {std::pair{yellowCircle_, platform::Color::rgb(248, 186, 23)},
                                 std::pair{redCircle_, platform::Color::rgb(195, 0, 0)}}) {
    // On squares of 12 a radius of 2 only rounds the corners.
    circle->layer().setCornerRadius(2);
    circle->layer().setBorderWidth(0.5);
    circle->layer().setBorderColor(colour);
  }
  yellowCircle_->setBackgroundColor(platform::Color::rgb(255, 240, 200));
  redCircle_->setBackgroundColor(platform::Color::rgb(250, 210, 210));
  yellowKey_ = carpage::makeLabel(12, carpage::plainText());
  yellowKey_->setText("钣金");
  redKey_ = carpage::makeLabel(12, carpage::plainText());
  redKey_->setText("喷漆");
  leftImageView_ = platform::makeView<platform::ImageView>();
  rightImageView_ = platform::makeView<platform::ImageView>();
  leftImageView_->setContentMode(platform::ContentMode::ScaleAspectFit);
  rightImageView_->setContentMode(platform::ContentMode::ScaleAspectFit);
  for (auto view : std::initializer_list<std::shared_ptr<platform::View>>{
           yellowCircle_, yellowKey_, redCircle_, redKey_, leftImageView_, rightImageView_}) {
    contentView()->addSubview(view);
  }
}

void BodyAndPainRepairImageCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  const double width = bounds().size.width;
  yellowCircle_->setFrame({15, 12, 12, 12});
  yellowKey_->setFrame({32, 9, 40, 18});
  redCircle_->setFrame({80, 12, 12, 12});
  redKey_->setFrame({97, 9, 40, 18});
  // The 40 is two outer margins of 15 and a gap of 10. At width 375 each picture is 167.5 wide;
  // the right one runs from 192.5 to 360.
  const double half = (width - 40) / 2;
  // Starting at 35 keeps the pictures below the colour key, which ends at 27; they reach down to
  // 217.
  leftImageView_->setFrame({15, 35, half, 182});
  rightImageView_->setFrame({25 + half, 35, half, 182});
}

void BodyAndPainRepairImageCell::setLeftImageWithUrlString(const std::string& url) {
  CarPagePictures::setImage(leftImageView_, url);
}
void BodyAndPainRepairImageCell::setRightImageWithUrlString(const std::string& url) {
  CarPagePictures::setImage(rightImageView_, url);
}

}  // namespace app
