// The collection view with a flow layout: items of one size in lines (vertical scrolling) or
// columns (horizontal scrolling), with spacing and section insets. Cells are reused and exist only
// for items on screen, as in the table view.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ListScrollView.h"

namespace platform {

class CollectionView;

enum class CollectionViewScrollDirection { Vertical, Horizontal };
enum class CollectionViewScrollPosition { None, Top, CenteredVertically, Bottom, Left, CenteredHorizontally, Right };

class CollectionViewCell : public CellBase {
 public:
  CollectionViewCell() = default;
  std::string className() const override { return "CollectionViewCell"; }
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool s);
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool h);
  // Resets highlight and selection; what the page put into the cell stays.
  void prepareForReuse() override;

 protected:
  bool showsSelectedBackground() const override { return selected_ || highlighted_; }

 private:
  bool selected_ = false;
  bool highlighted_ = false;
};

class CollectionViewFlowLayout {
 public:
  virtual ~CollectionViewFlowLayout() = default;

  Size itemSize() const { return itemSize_; }
  void setItemSize(Size s) { itemSize_ = s; }
  double minimumLineSpacing() const { return lineSpacing_; }
  void setMinimumLineSpacing(double s) { lineSpacing_ = s; }
  double minimumInteritemSpacing() const { return interitemSpacing_; }
  void setMinimumInteritemSpacing(double s) { interitemSpacing_ = s; }
  EdgeInsets sectionInset() const { return sectionInset_; }
  void setSectionInset(EdgeInsets e) { sectionInset_ = e; }
  CollectionViewScrollDirection scrollDirection() const { return direction_; }
  void setScrollDirection(CollectionViewScrollDirection d) { direction_ = d; }

  struct Item {
    IndexPath path;
    Rect frame;
  };
  // Places `counts[s]` items of each section s in a view of `boundsSize`, in index order, and
  // remembers the content size it needs.
  virtual std::vector<Item> layoutItems(const std::vector<int>& counts, Size boundsSize);
  // The content size of the last layout; a subclass may answer its own.
  virtual Size collectionViewContentSize() const { return contentSize_; }

 private:
  Size itemSize_{50, 50};
  double lineSpacing_ = 10;
  double interitemSpacing_ = 10;
  EdgeInsets sectionInset_;
  CollectionViewScrollDirection direction_ = CollectionViewScrollDirection::Vertical;
  Size contentSize_;
};

class CollectionViewDataSource {
 public:
  virtual ~CollectionViewDataSource() = default;
  virtual int numberOfSectionsInCollectionView(CollectionView& c) { (void)c; return 1; }
  virtual int numberOfItemsInSection(CollectionView& c, int section) = 0;
  virtual std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& c, IndexPath path) = 0;
};

class CollectionViewDelegate : public ScrollViewDelegate {
 public:
  virtual void didSelectItemAtIndexPath(CollectionView& c, IndexPath path) { (void)c, (void)path; }
  virtual void didDeselectItemAtIndexPath(CollectionView& c, IndexPath path) { (void)c, (void)path; }
  virtual void willDisplayCell(CollectionView& c, CollectionViewCell& cell, IndexPath path) { (void)c, (void)cell, (void)path; }
  virtual void didEndDisplayingCell(CollectionView& c, CollectionViewCell& cell, IndexPath path) { (void)c, (void)cell, (void)path; }
};

class CollectionView : public ListScrollView {
 public:
  CollectionView(Rect frame, std::shared_ptr<CollectionViewFlowLayout> layout);
  std::string className() const override { return "CollectionView"; }

  std::shared_ptr<CollectionViewFlowLayout> collectionViewLayout() const { return layout_; }
  void setCollectionViewLayout(std::shared_ptr<CollectionViewFlowLayout> layout);
  std::shared_ptr<CollectionViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(std::weak_ptr<CollectionViewDataSource> d);
  std::shared_ptr<CollectionViewDelegate> delegate() const { return collectionDelegate_.lock(); }
  void setDelegate(std::weak_ptr<CollectionViewDelegate> d);

  template <class Cell = CollectionViewCell>
  void registerClass(const std::string& reuseIdentifier) {
    reusePool().registerFactory(reuseIdentifier, [] { return std::make_shared<Cell>(); });
  }
  // The first CollectionViewCell among the layout's top-level objects.
  void registerNib(const std::string& layoutName, const std::string& reuseIdentifier);
  // A pooled cell, else a new one from the registration; null (and a warning) when unregistered.
  std::shared_ptr<CollectionViewCell> dequeueReusableCellWithReuseIdentifier(const std::string& reuseIdentifier,
                                                                             IndexPath path);

  void reloadData() { reloadAllItems(); }
  int numberOfSections();
  int numberOfItemsInSection(int section);

  std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(IndexPath path);
  std::vector<std::shared_ptr<CollectionViewCell>> visibleCells();
  std::vector<IndexPath> indexPathsForVisibleItems() { return visibleIndexPaths(); }
  std::optional<IndexPath> indexPathForCell(const CollectionViewCell& cell) { return indexPathOfCell(cell); }
  std::optional<IndexPath> indexPathForItemAtPoint(Point p) { return indexPathAtPoint(p); }
  void scrollToItemAtIndexPath(IndexPath path, CollectionViewScrollPosition position, bool animated);

  bool allowsSelection() const { return allowsSelection_; }
  void setAllowsSelection(bool a) { allowsSelection_ = a; }
  bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
  void setAllowsMultipleSelection(bool a) { allowsMultipleSelection_ = a; }
  std::vector<IndexPath> indexPathsForSelectedItems() const { return {selected_.begin(), selected_.end()}; }
  void deselectItemAtIndexPath(IndexPath path, bool animated);
  // A tap on the item: selects it (deselecting the others unless multiple selection is on, or
  // deselecting it when it is selected and multiple selection is on) through the delegate.
  bool tapItemAtIndexPath(IndexPath path);

 protected:
  void computeLayout() override;
  std::shared_ptr<ReusableView> cellFromDataSource(IndexPath path) override;
  std::shared_ptr<ReusableView> makePlaceholderCell() override;
  void willDisplayCell(ReusableView& cell, IndexPath path) override;
  void didEndDisplayingCell(ReusableView& cell, IndexPath path) override;
  void showSelected(ReusableView& cell, bool selected) override;
  bool tapAt(Point p) override;

 private:
  std::shared_ptr<CollectionViewFlowLayout> layout_;
  std::weak_ptr<CollectionViewDataSource> dataSource_;
  std::weak_ptr<CollectionViewDelegate> collectionDelegate_;
  std::vector<int> counts_;
  bool allowsSelection_ = true;
  bool allowsMultipleSelection_ = false;
};

}  // namespace platform
