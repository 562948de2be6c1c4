// The base of the account form pages: the whole form is the one row of a grey table, so a drag
// anywhere on it puts the keyboard away; the return key moves along the page's field order.
// A page lays its form out in buildForm() with an AccountFormBuilder.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/AccountFormBuilder.h"
#include "core/BaseViewController.h"
#include "platform/foundation/WeakBind.h"
#include "platform/ui/Control.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextInput.h"

namespace app {

class AccountFormPage : public BaseViewController,
                        public platform::TextFieldDelegate,
                        public platform::TableViewDataSource,
                        public platform::TableViewDelegate {
 public:
  void loadView() override;
  // Title, back button, the table's data source and delegate, every field's delegate.
  void viewDidLoad() override;

  int numberOfRowsInSection(platform::TableView& table, int section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                 platform::IndexPath path) override;
  double heightForRowAtIndexPath(platform::TableView& table, platform::IndexPath path) override;
  void scrollViewWillBeginDragging(platform::ScrollView& scrollView) override;
  // Moves to the next field of the return order; the last one does nothing more.
  bool textFieldShouldReturn(platform::TextField& field) override;

  void resiginAllTextField();
  // Nothing left once every ASCII space is removed; a missing text is blank.
  static bool stringIsBlankString(const std::optional<std::string>& text);
  // The field's text; "" without a field.
  static std::string textOf(const std::shared_ptr<platform::TextField>& field);
  // Cuts the field's text to its first `limit` UTF-16 units (never inside a pair).
  static void cutTo(const std::shared_ptr<platform::TextField>& field, std::size_t limit);

  const std::shared_ptr<platform::TableViewCell>& cell() const { return cell_; }
  std::shared_ptr<platform::TableView> mainTable() const { return table_.lock(); }

 protected:
  virtual void buildForm(AccountFormBuilder& form) = 0;
  virtual std::string pageTitle() const = 0;
  // Fields the return key moves through, in order; every field of the form for resigning.
  void setFields(std::vector<std::weak_ptr<platform::TextField>> all, std::vector<std::weak_ptr<platform::TextField>> returnOrder);
  // Runs `action` on the page when the control sends `events`; the control does not keep the page.
  template <class Page>
  void onControl(const std::shared_ptr<platform::Control>& control, unsigned events, void (Page::*action)()) {
    if (!control) return;
    control->addTarget(control.get(), events,
                       platform::weakBind(static_cast<Page*>(this), [action](Page& page, platform::Control&) {
                         (page.*action)();
                       }));
  }

 private:
  std::shared_ptr<platform::TableViewCell> cell_;
  double formHeight_ = 0;
  std::weak_ptr<platform::TableView> table_;
  std::vector<std::weak_ptr<platform::TextField>> fields_;
  std::vector<std::weak_ptr<platform::TextField>> returnOrder_;
};

}  // namespace app
