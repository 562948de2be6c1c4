/*
 * Puts a column of title buttons over the right edge of a table and scrolls the table to the
 * section whose title is touched. reloadData refreshes the table first, then fetches the titles
 * from the source and rebuilds the column. The title at position k stands for section k, so the
 * source must give them in section order.
 */
#include "discovery/IndexedTableView.h"

#include <algorithm>

#include "platform/foundation/WeakBind.h"
#include "platform/ui/Control.h"

namespace app {

using platform::Rect;

IndexedTableView::IndexedTableView(Rect frame)
    : View(frame),
      tableView_(platform::makeView<platform::TableView>(Rect{0, 0, frame.width(), frame.height()})),
      indexBar_(platform::makeView<platform::View>(Rect{frame.width() - kIndexBarWidth, 0, kIndexBarWidth, frame.height()})) {
  tableView_->setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight);
  indexBar_->setBackgroundColor(platform::Color::clear());
  addSubview(tableView_);
  addSubview(indexBar_);
}

void IndexedTableView::reloadData() {
  tableView_->reloadData();
  auto source = indexSource_.lock();
  // The source is held weakly; once it is gone the list is empty and the column has no buttons.
  titles_ = source ? source->sectionIndexTitles(*this) : std::vector<std::string>{};
  buildIndexBar();
}

void IndexedTableView::touchIndexTitle(std::size_t k) {
  if (k >= titles_.size() || static_cast<int>(k) >= tableView_->numberOfSections()) return;
  const int section = static_cast<int>(k);
  auto top = tableView_->rectForHeaderInSection(section);
  if (!top) return;
  // Not past the end of the content.
  const double most = std::max(0.0, tableView_->contentSize().height - tableView_->bounds().height());
  // With content 1000 points high in a 600-point table the largest offset is 400, so a header at
  // 700 stops at 400; content shorter than the table gives 0.
  tableView_->setContentOffset({0, std::min(top->minY(), most)});
}

void IndexedTableView::layoutSubviews() {
  View::layoutSubviews();
  indexBar_->setFrame(Rect{bounds().width() - kIndexBarWidth, 0, kIndexBarWidth, bounds().height()});
  buildIndexBar();
}

void IndexedTableView::buildIndexBar() {
  for (auto& view : indexBar_->subviews()) view->removeFromSuperview();
  const double height = kIndexRowHeight * static_cast<double>(titles_.size());
  // Centres the titles; a column taller than the bar starts at the top instead of above it.
  double y = std::max(0.0, (indexBar_->bounds().height() - height) / 2);
  for (std::size_t k = 0; k < titles_.size(); ++k, y += kIndexRowHeight) {
    auto title = platform::Button::make();
    title->setFrame(Rect{0, y, kIndexBarWidth, kIndexRowHeight});
    title->setTitle(titles_[k], platform::ControlState::Normal);
    title->setTitleColor(platform::Color::rgb(90, 90, 90), platform::ControlState::Normal);
    title->titleLabel()->setFont(platform::Font::system(11));
    title->setTag(static_cast<int>(k));
    // Touch down jumps at once; lifting inside the button repeats the jump to the same section.
    title->addTarget(this, platform::ControlEventTouchDown | platform::ControlEventTouchUpInside,
                     platform::weakBind(this, [k](IndexedTableView& self, platform::Control&) { self.touchIndexTitle(k); }));
    indexBar_->addSubview(title);
  }
}

}  // namespace app
