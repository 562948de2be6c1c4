#include "platform/ui/PickerView.h"

#include <algorithm>

namespace platform {

PickerView::PickerView() { setFrame(Rect::make(0, 0, 320, 216)); }

void PickerView::setDataSource(std::weak_ptr<PickerViewDataSource> d) {
  dataSource_ = std::move(d);
  reloadAllComponents();
}

void PickerView::setDelegate(std::weak_ptr<PickerViewDelegate> d) { delegate_ = std::move(d); }

int PickerView::rowCount(int component) {
  auto ds = dataSource_.lock();
  return ds ? std::max(0, ds->numberOfRowsInComponent(*this, component)) : 0;
}

void PickerView::reloadAllComponents() {
  auto ds = dataSource_.lock();
  const int n = ds ? std::max(0, ds->numberOfComponentsInPickerView(*this)) : 0;
  rows_.assign(static_cast<std::size_t>(n), 0);
  selected_.resize(static_cast<std::size_t>(n), 0);
  reusable_.resize(static_cast<std::size_t>(n));
  for (int c = 0; c < n; ++c) reloadComponent(c);
}

void PickerView::reloadComponent(int component) {
  if (component < 0 || component >= numberOfComponents()) return;
  const auto c = static_cast<std::size_t>(component);
  rows_[c] = rowCount(component);
  selected_[c] = std::clamp(selected_[c], 0, std::max(0, rows_[c] - 1));
}

int PickerView::numberOfRowsInComponent(int component) const {
  if (component < 0 || component >= numberOfComponents()) return 0;
  return rows_[static_cast<std::size_t>(component)];
}

int PickerView::selectedRowInComponent(int component) const {
  if (numberOfRowsInComponent(component) == 0) return -1;
  return selected_[static_cast<std::size_t>(component)];
}

void PickerView::selectRow(int row, int component, bool animated) {
  (void)animated;
  const int rows = numberOfRowsInComponent(component);
  if (rows == 0) return;
  selected_[static_cast<std::size_t>(component)] = std::clamp(row, 0, rows - 1);
}

bool PickerView::userSelectRow(int row, int component) {
  if (row < 0 || row >= numberOfRowsInComponent(component)) return false;
  selected_[static_cast<std::size_t>(component)] = row;
  if (auto d = delegate_.lock()) d->didSelectRow(*this, row, component);
  return true;
}

std::string PickerView::titleForRow(int row, int component) {
  if (row < 0 || row >= numberOfRowsInComponent(component)) return {};
  auto d = delegate_.lock();
  return d ? d->titleForRow(*this, row, component).value_or("") : std::string();
}

std::shared_ptr<View> PickerView::viewForRow(int row, int component) {
  if (row < 0 || row >= numberOfRowsInComponent(component)) return nullptr;
  auto d = delegate_.lock();
  if (!d) return nullptr;
  auto& slot = reusable_[static_cast<std::size_t>(component)];
  auto v = d->viewForRow(*this, row, component, slot);
  if (v) slot = v;
  return v;
}

}  // namespace platform
