// The picker wheel: components of rows from a data source, titles or views from a delegate.
// Row counts are read on reload; the selection of a component that shrinks moves to its last row.
// Code that selects a row gets no delegate call; a user's pick (userSelectRow) does.
//
// The wheel shows its columns side by side, centred, each as wide as the delegate says (an equal
// share without an answer), with the selected row of each in the middle of the wheel and the rows
// around it above and below as far as the wheel reaches. The rows on show are subviews: the
// delegate's views (a view of a row that scrolled away is offered again for reuse), or labels
// with its titles. A finger dragged up or down a column turns it, the rows following the finger;
// where it lets go the nearest row settles in the middle and is picked. A tap on a row above or
// below the middle picks that row.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace platform {

class PickerView;

class PickerViewDataSource {
 public:
  virtual ~PickerViewDataSource() = default;
  virtual int numberOfComponentsInPickerView(PickerView& picker) = 0;
  virtual int numberOfRowsInComponent(PickerView& picker, int component) = 0;
};

class PickerViewDelegate {
 public:
  virtual ~PickerViewDelegate() = default;
  virtual std::optional<std::string> titleForRow(PickerView& p, int row, int component) {
    (void)p, (void)row, (void)component;
    return std::nullopt;
  }
  virtual std::shared_ptr<View> viewForRow(PickerView& p, int row, int component, std::shared_ptr<View> reusing) {
    (void)p, (void)row, (void)component, (void)reusing;
    return nullptr;
  }
  virtual double widthForComponent(PickerView& p, int component) { (void)p, (void)component; return 0; }
  virtual double rowHeightForComponent(PickerView& p, int component) { (void)p, (void)component; return 0; }
  virtual void didSelectRow(PickerView& p, int row, int component) { (void)p, (void)row, (void)component; }
};

// A row's height and the gap between columns when the delegate gives none.
inline constexpr double kPickerDefaultRowHeight = 32;
inline constexpr double kPickerComponentGap = 5;

class PickerView : public View {
 public:
  PickerView();
  std::string className() const override { return "PickerView"; }
  void setDataSource(std::weak_ptr<PickerViewDataSource> d);
  void setDelegate(std::weak_ptr<PickerViewDelegate> d);

  int numberOfComponents() const { return static_cast<int>(rows_.size()); }
  int numberOfRowsInComponent(int component) const;
  void reloadAllComponents();
  void reloadComponent(int component);
  // -1 when the component has no rows (or does not exist).
  int selectedRowInComponent(int component) const;
  void selectRow(int row, int component, bool animated = false);
  // A user's pick: selects and tells the delegate. False for a row that does not exist.
  bool userSelectRow(int row, int component);
  // The delegate's title for a row ("" when it gives none).
  std::string titleForRow(int row, int component);
  // The view showing a row, or else the delegate's view for it (made afresh, not shown).
  std::shared_ptr<View> viewForRow(int row, int component);
  // What a row reads: its title, else the texts of the labels in its view, joined by spaces.
  std::string textForRow(int row, int component);

  // Where a column and its rows go, in the wheel's coordinates: the column's left edge and width,
  // and its rows' height. Nothing for a component that does not exist.
  struct Column {
    double x = 0;
    double width = 0;
    double rowHeight = 0;
  };
  std::optional<Column> columnOfComponent(int component);
  // The band across the middle that the selected rows sit in (as high as the first column's rows
  // at the last layout).
  Rect selectionBand() const;

  void layoutSubviews() override;
  void touchesBegan(const Touch& t) override;
  void touchesMoved(const Touch& t) override;
  void touchesEnded(const Touch& t) override;
  void touchesCancelled(const Touch& t) override;

 private:
  int rowCount(int component);
  double rowHeight(int component);
  // The component whose column holds `x`, -1 for none.
  int componentAt(double x);
  // Takes a component's row views off the wheel, keeping them for reuse.
  void recycleRows(int component);
  std::shared_ptr<View> makeRowView(int row, int component);
  void endDrag();

  std::weak_ptr<PickerViewDataSource> dataSource_;
  std::weak_ptr<PickerViewDelegate> delegate_;
  std::vector<int> rows_;
  std::vector<int> selected_;
  std::vector<std::map<int, std::shared_ptr<View>>> shown_;  // per component: row -> its view
  std::vector<std::vector<std::shared_ptr<View>>> reusable_;
  // The drag on a column: which one (-1: none), where it began, whether it travelled far enough
  // to be a drag, and how far the rows follow the finger.
  int dragComponent_ = -1;
  double dragStartY_ = 0;
  bool dragging_ = false;
  double dragOffset_ = 0;
  double bandHeight_ = kPickerDefaultRowHeight;
};

}  // namespace platform
