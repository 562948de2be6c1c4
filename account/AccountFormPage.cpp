/*
 * Shows a form as the single row of a table. loadView has the subclass fill the builder through
 * buildForm and keeps the finished cell and its height; viewDidLoad then connects the fields and
 * the table to the page. The page owns the cell, but holds the table and the fields weakly, since
 * the view tree keeps them alive. The field lists from setFields serve both the return key and
 * putting the keyboard away.
 */
#include "account/AccountFormPage.h"

#include <algorithm>

#include "core/BackButtonHandling.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/Text.h"
#include "core/util/FreeText.h"
#include "core/util/Palette.h"

namespace app {

void AccountFormPage::loadView() {
  const auto screen = platform::environment().screen();
  const platform::Rect full{{0, 0}, {screen.width, screen.height}};
  auto view = platform::makeView<platform::View>(full);
  view->setBackgroundColor(palette::pageGrey());
  auto table = platform::makeView<platform::TableView>(full);
  table->setBackgroundColor(palette::pageGrey());
  table->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
  table->setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight);
  view->addSubview(table);
  AccountFormBuilder form(screen.width);
  buildForm(form);
  // Cell and height are taken only after buildForm, because the height grows with each part added
  // and is not read from the builder again.
  cell_ = form.cell();
  formHeight_ = form.height();
  table_ = table;
  setView(view);
}

void AccountFormPage::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(pageTitle());
  attachBackButton(*this);
  // shared_from_this needs a page already owned by a shared_ptr, so this cannot move into a
  // constructor.
  auto delegate = std::dynamic_pointer_cast<platform::TextFieldDelegate>(shared_from_this());
  for (auto& weak : fields_) {
    if (auto field = weak.lock()) field->setDelegate(delegate);
  }
  if (auto table = table_.lock()) {
    table->setDataSource(std::dynamic_pointer_cast<platform::TableViewDataSource>(shared_from_this()));
    table->setDelegate(std::dynamic_pointer_cast<platform::TableViewDelegate>(shared_from_this()));
    table->reloadData();
  }
}

int AccountFormPage::numberOfRowsInSection(platform::TableView&, int) { return 1; }

std::shared_ptr<platform::TableViewCell> AccountFormPage::cellForRowAtIndexPath(platform::TableView&,
                                                                              platform::IndexPath) {
  // The same cell is returned on every reload and never recycled, so typed text survives
  // reloadData.
  return cell_;
}

double AccountFormPage::heightForRowAtIndexPath(platform::TableView&, platform::IndexPath) { return formHeight_; }

void AccountFormPage::scrollViewWillBeginDragging(platform::ScrollView&) { resiginAllTextField(); }

bool AccountFormPage::textFieldShouldReturn(platform::TextField& field) {
  // Fields are matched by address; one that is gone locks to null and cannot match.
  auto at = std::find_if(returnOrder_.begin(), returnOrder_.end(),
                         [&](const std::weak_ptr<platform::TextField>& f) { return f.lock().get() == &field; });
  // With the order a, b, c, return in b focuses c, while return in c, or in a field outside the
  // order, moves nothing.
  if (at != returnOrder_.end() && at + 1 != returnOrder_.end()) {
    if (auto next = (at + 1)->lock()) next->becomeFirstResponder();
  }
  return true;
}

void AccountFormPage::resiginAllTextField() {
  for (auto& weak : fields_) {
    if (auto field = weak.lock()) field->resignFirstResponder();
  }
}

bool AccountFormPage::stringIsBlankString(const std::optional<std::string>& text) {
  return !text || FreeText::isBlank(*text);
}

std::string AccountFormPage::textOf(const std::shared_ptr<platform::TextField>& field) {
  return field ? field->text() : std::string();
}

void AccountFormPage::cutTo(const std::shared_ptr<platform::TextField>& field, std::size_t limit) {
  // Lengths are in UTF-16 units, so most emoji count as two. With limit 6, "abcdefg" becomes
  // "abcdef"; a text within the limit is not set again.
  if (field && platform::utf16Length(field->text()) > limit) field->setText(platform::utf16Prefix(field->text(), limit));
}

// Replaces both lists. Fields must be set before viewDidLoad gives them their delegate; one added
// later would not get it, and its return key would not reach the page.
void AccountFormPage::setFields(std::vector<std::weak_ptr<platform::TextField>> all,
                                std::vector<std::weak_ptr<platform::TextField>> returnOrder) {
  fields_ = std::move(all);
  returnOrder_ = std::move(returnOrder);
}

}  // namespace app
