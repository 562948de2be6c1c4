// The picker wheel: components of rows from a data source, titles or views from a delegate.
// Row counts are read on reload; the selection of a component that shrinks moves to its last row.
// Code that selects a row gets no delegate call; a user's pick (userSelectRow) does.
#pragma once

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
  // The delegate's view for a row (the one it made last time is offered for reuse).
  std::shared_ptr<View> viewForRow(int row, int component);

 private:
  int rowCount(int component);
  std::weak_ptr<PickerViewDataSource> dataSource_;
  std::weak_ptr<PickerViewDelegate> delegate_;
  std::vector<int> rows_;
  std::vector<int> selected_;
  std::vector<std::shared_ptr<View>> reusable_;
};

}  // namespace platform
