/*
 * Drives a collection view with a flow layout through paging, scrolling from code and wrapping
 * into a grid. One object is both data source and delegate: it hands out pooled cells tagged with
 * their item and logs each show, hide and selection. Tests compare offsets, frames and that log
 * with values worked out from the item size and spacing. The shared strip has its reuse
 * identifier, source and delegate in place before it loads.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/CollectionView.h"
#include "platform/ui/ListDriver.h"
#include "tests/platform/ui/UiFixture.h"

namespace app::test {
using namespace ::platform;
namespace {

// A horizontal strip of pictures, one page wide each, that settles on the page whose cell left.
struct Pictures : CollectionViewDataSource, CollectionViewDelegate {
  int count = 5;
  std::vector<std::string> log;
  int numberOfItemsInSection(CollectionView&, int) override { return count; }
  std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& c, IndexPath p) override {
    auto cell = c.dequeueReusableCellWithReuseIdentifier("pic", p);
    // A pooled cell may still carry the tag of the item it showed before, so the tag is set on
    // each request.
    if (cell) cell->setTag(p.item());
    return cell;
  }
  void willDisplayCell(CollectionView&, CollectionViewCell&, IndexPath p) override {
    log.push_back("show " + std::to_string(p.item()));
  }
  void didEndDisplayingCell(CollectionView&, CollectionViewCell&, IndexPath p) override {
    log.push_back("hide " + std::to_string(p.item()));
  }
  void didSelectItemAtIndexPath(CollectionView&, IndexPath p) override { log.push_back("select " + std::to_string(p.item())); }
};

class CollectionViewTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    auto layout = std::make_shared<CollectionViewFlowLayout>();
    // Items as wide as the strip, with no spacing, put item n exactly at page offset n * 320. Any
    // gap would make pages and items drift apart.
    layout->setItemSize({320, 200});
    layout->setMinimumLineSpacing(0);
    layout->setMinimumInteritemSpacing(0);
    layout->setScrollDirection(CollectionViewScrollDirection::Horizontal);
    strip = makeView<CollectionView>(Rect::make(0, 0, 320, 200), layout);
    strip->setPagingEnabled(true);
    strip->registerClass("pic");
    strip->setDataSource(pictures);
    strip->setDelegate(pictures);
    strip->reloadData();
  }
  std::shared_ptr<Pictures> pictures = std::make_shared<Pictures>();
  std::shared_ptr<CollectionView> strip;
};

TEST_F(CollectionViewTest, SwipingPagesOneItemAndTheLeavingCellEndsDisplaying) {
  // Five items of 320 make 1600.
  EXPECT_EQ(strip->contentSize(), (Size{1600, 200}));
  ASSERT_EQ(strip->indexPathsForVisibleItems(), (std::vector<IndexPath>{{0, 0}}));
  // Kept to compare identity later. Item 1 is shown before item 0 is hidden, so this cell is free
  // again only in time for item 2.
  auto first = strip->cellForItemAtIndexPath({0, 0});
  // Drops what the first load logged, leaving only the swipe's entries to compare.
  pictures->log.clear();
  ListDriver::swipe(*strip, -60, 0);
  ListDriver::runClock(1);
  EXPECT_EQ(strip->contentOffset().x, 320);
  EXPECT_EQ(strip->indexPathsForVisibleItems(), (std::vector<IndexPath>{{0, 1}}));
  EXPECT_EQ(pictures->log, (std::vector<std::string>{"show 1", "hide 0"}));
  EXPECT_EQ(strip->cellForItemAtIndexPath({0, 1})->tag(), 1);
  EXPECT_EQ(strip->cellForItemAtIndexPath({0, 0}), nullptr);

  ListDriver::swipe(*strip, -60, 0);
  ListDriver::runClock(1);
  EXPECT_EQ(strip->cellForItemAtIndexPath({0, 2}), first);  // the pooled cell came back
}

// An item fills the strip, so centring it means an offset of item * 320: item 2 gives 640, and
// item 4 gives 1280, which is also the furthest offset (1600 - 320). The clock is not run here, so
// even an animated scroll must report its final offset at once.
TEST_F(CollectionViewTest, ScrollToItemCentresItWithinTheContent) {
  struct Case {
    int item;
    bool animated;
    double x;
  } cases[] = {{2, false, 640}, {4, true, 1280}, {0, true, 0}};
  for (const auto& c : cases) {
    strip->scrollToItemAtIndexPath({0, c.item}, CollectionViewScrollPosition::CenteredHorizontally, c.animated);
    EXPECT_EQ(strip->contentOffset().x, c.x) << c.item;
    EXPECT_NE(strip->cellForItemAtIndexPath({0, c.item}), nullptr) << c.item;
  }
}

TEST_F(CollectionViewTest, FlowLayoutWrapsLinesWithSpacingAndInsets) {
  auto layout = std::make_shared<CollectionViewFlowLayout>();
  layout->setItemSize({100, 50});
  layout->setMinimumInteritemSpacing(5);
  layout->setMinimumLineSpacing(8);
  layout->setSectionInset({10, 10, 10, 10});
  auto grid = makeView<CollectionView>(Rect::make(0, 0, 320, 100), layout);
  grid->registerClass("pic");
  grid->setDataSource(pictures);
  grid->setDelegate(pictures);
  // Two items fit on a line: a third would end at 10 + 100 + 5 + 100 + 5 + 100 = 320, past 310.
  EXPECT_EQ(grid->visibleCells().size(), 4u);
  EXPECT_EQ(grid->cellForItemAtIndexPath({0, 1})->frame(), Rect::make(115, 10, 100, 50));
  // Item 2 opens the second line: back to the left inset, and down by 10 + 50 + 8 = 68.
  EXPECT_EQ(grid->cellForItemAtIndexPath({0, 2})->frame(), Rect::make(10, 68, 100, 50));
  // Five items at two a line need three lines, the last holding one item; the height comes to 186.
  EXPECT_EQ(grid->contentSize(), (Size{320, 10 + 50 + 8 + 50 + 8 + 50 + 10}));
  ASSERT_TRUE(ListDriver::selectItem(*grid, {0, 3}));
  // Only the last entry is compared, because cells being displayed write to the same log.
  EXPECT_EQ(pictures->log.back(), "select 3");
  EXPECT_TRUE(grid->cellForItemAtIndexPath({0, 3})->isSelected());
}

}  // namespace
}  // namespace app::test
