/*
 * Draws one sale row of the hall from plain texts and a status number. The constructor creates the
 * four subviews once, layoutSubviews places them from the current bounds, and the setters split
 * each text into styled ranges. Ranges count UTF-16 units, not bytes, so offsets must come from
 * utf16Length or the attributed string's length.
 */
#include "auction/HallListTableViewCell.h"

#include "core/util/Palette.h"
#include "platform/foundation/Text.h"
#include "ui/SharedViews.h"

namespace app {

namespace {

const platform::Color kDark = platform::Color::rgb(38, 43, 47);
const platform::Color kGrey = platform::Color::rgb(153, 153, 153);
constexpr double kRowHeight = 65;
constexpr double kContentLeft = 91;
// The state words under the time ("正在竞拍", "即将开拍") take the last four characters.
constexpr std::size_t kStateWordLength = 4;

platform::TextAttributes attributes(platform::Color color, double size) {
  platform::TextAttributes a;
  a.color = color;
  a.font = platform::Font::system(size);
  return a;
}

// Sets only the paragraph style, so it can be laid over ranges that already have a colour and
// font.
platform::TextAttributes lineSpacing() {
  platform::TextAttributes a;
  platform::ParagraphStyle paragraph;
  paragraph.lineSpacing = 1.5;
  paragraph.alignment = platform::TextAlignment::Natural;
  a.paragraph = paragraph;
  return a;
}

}  // namespace

// Both labels get zero as their line limit, because their texts contain line breaks.
HallListTableViewCell::HallListTableViewCell()
    : timeLabel_(platform::makeView<platform::Label>()),
      circleImage_(platform::makeView<platform::ImageView>()),
      contentLabel_(platform::makeView<platform::Label>()),
      shortLineView_(platform::makeView<LineImageView>(platform::Rect{0, 0, 0, 0.5}, "line-H")) {
  timeLabel_->setNumberOfLines(0);
  timeLabel_->setTextAlignment(platform::TextAlignment::Center);
  timeLabel_->setFont(platform::Font::system(14));
  timeLabel_->setTextColor(kDark);
  contentLabel_->setNumberOfLines(0);
  contentLabel_->setFont(platform::Font::system(16));
  contentLabel_->setTextColor(kDark);
  auto content = contentView();
  for (const std::shared_ptr<platform::View>& view :
       std::initializer_list<std::shared_ptr<platform::View>>{timeLabel_, circleImage_, contentLabel_, shortLineView_}) {
    content->addSubview(view);
  }
}

void HallListTableViewCell::layoutSubviews() {
  platform::TableViewCell::layoutSubviews();
  const double width = bounds().size.width;
  // Bounds without a height fall back to the standard row height, so the circle still gets a
  // sensible position.
  const double height = bounds().size.height > 0 ? bounds().size.height : kRowHeight;
  timeLabel_->setFrame({8, 0, 62, height});
  // Centres the 10-point circle vertically: a height of 65 gives a top of 27.5.
  circleImage_->setFrame({74, height / 2 - 5, 10, 10});
  // Leaves 12 points free on the right: a width of 320 gives 320 - 91 - 12 = 217. The floor at
  // zero keeps a narrow cell from getting a negative width.
  contentLabel_->setFrame({kContentLeft, 0, std::max(0.0, width - kContentLeft - 12), height});
  shortLineView_->setFrame({lineLeading_, height - 0.5, std::max(0.0, width - lineLeading_), 0.5});
}

void HallListTableViewCell::setTimeLabelText(const std::string& text, int status) {
  const std::size_t length = platform::utf16Length(text);
  // Splits off the state word: "14:30场\n正在竞拍" has 11 units, so 0 to 7 is the time with its line
  // break and 7 to 11 the state. A text under four units gets split 0 and is styled wholly as a
  // state word.
  const std::size_t split = length >= kStateWordLength ? length - kStateWordLength : 0;
  platform::AttributedString attributed(text);
  switch (status) {
    case kRunning:
      attributed.addAttributes(attributes(palette::orange(), 14), {0, split});
      attributed.addAttributes(attributes(palette::orange(), 12), {split, length - split});
      break;
    case kAboutToStart:
      attributed.addAttributes(attributes(kDark, 14), {0, split});
      attributed.addAttributes(attributes(kGrey, 12), {split, length - split});
      break;
    case kDayAndTime: {
      // The day word is the first two units; the min keeps the range inside a shorter text.
      const std::size_t head = std::min<std::size_t>(2, length);
      attributed.addAttributes(attributes(kDark, 14), {0, head});
      attributed.addAttributes(attributes(kDark, 12), {head, length - head});
      break;
    }
    default:
      // Restores the dark colour on the label itself, since plain text carries no attributes, and
      // returns before the attributed assignment below.
      timeLabel_->setTextColor(kDark);
      timeLabel_->setText(text);
      setCircleImageByStatus(status);
      return;
  }
  timeLabel_->setAttributedText(attributed);
  setCircleImageByStatus(status);
}

void HallListTableViewCell::setCircleImageByStatus(int status) {
  circleImage_->setImage(platform::Image::named(status == kRunning ? "hallCircleAction1" : "hallCircleAction2"));
}

void HallListTableViewCell::setAuctionSiteLabelText(const std::string& site, const std::string& attentionCarNumber,
                                                    bool isInAuction) {
  // Measured before the note is appended, so it marks where the site ends and the note begins.
  const std::size_t siteLength = platform::utf16Length(site);
  // A count that reads as zero gets no note. With a site of 8 units and a count of 3, the note
  // adds 11 units with its line break, so the ranges are {0, 8} and {8, 11}.
  if (platform::integerValue(attentionCarNumber) != 0) {
    platform::AttributedString attributed(site + "\n" + "本场有您关注的" + attentionCarNumber + "辆车");
    const std::size_t length = attributed.length();
    attributed.addAttributes(attributes(isInAuction ? palette::orange() : kDark, 16), {0, siteLength});
    attributed.addAttributes(attributes(isInAuction ? palette::orange() : kGrey, 13), {siteLength, length - siteLength});
    attributed.addAttributes(lineSpacing(), {0, length});
    contentLabel_->setAttributedText(attributed);
    return;
  }
  platform::AttributedString attributed(site);
  attributed.addAttributes(attributes(isInAuction ? palette::orange() : kDark, 16), {0, siteLength});
  attributed.addAttributes(lineSpacing(), {0, siteLength});
  contentLabel_->setAttributedText(attributed);
}

}  // namespace app
