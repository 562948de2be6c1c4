// The answer of one violation query: a summary (plate, unhandled count, points, fine) and the
// violations under their city, or the congratulation when the city reports none. Each answer is
// recorded in the violation history. The search-again button returns to the form.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/BaseViewController.h"
#include "lookups/IllegalVehicleStoreModel.h"
#include "lookups/SearchIllegalModel.h"
#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace app {

// The page is its own table's data source and delegate: section 0 holds the one summary row,
// section 1 a row for each violation. It shares the model with the form and reads the answer from
// there, keeping only a note of what was asked. Set the model and the handler first, then let the
// view load, which sends the query.
class SearchIllegalResultViewController : public BaseViewController,
                                          public platform::TableViewDataSource,
                                          public platform::TableViewDelegate {
 public:
  // The lowest summary label ends at 128 + 22 = 150, which leaves 18 points under it; moving the
  // labels in loadView means checking this too.
  static constexpr double kSummaryHeight = 168;
  static constexpr double kFooterHeight = 12;
  static constexpr int kNoResultState = 18;

  std::string className() const override { return "SearchIllegalResultViewController"; }

  const std::shared_ptr<SearchIllegalModel>& model() const { return model_; }
  // Does not start a query. For a model set after the view has loaded, call requestIllegalRecords.
  void setModel(std::shared_ptr<SearchIllegalModel> model) { model_ = std::move(model); }
  // Optional; called on a tap of the search-again button, before the page goes back to the form.
  void setSearchAgainHandler(std::function<void()> handler) { searchAgainHandler_ = std::move(handler); }

  void loadView() override;
  void viewDidLoad() override;

  void requestIllegalRecords();
  // Expects a successful answer in the model and a filled asked_, as takeAnswer finds them; called
  // again for the same plate it keeps the first creation time.
  void saveSearchResult();
  void searchAnotherButtonClicked();
  // Hides the table under the overlay; each call needs a later removeLoadingView, or the table
  // stays hidden.
  void showLoadingView();
  void removeLoadingView();
  platform::AttributedString congratulationString() const;
  // The count the answer states, 0 without a model or an answer; it can differ from the number of
  // rows.
  int64_t recordsCount() const;
  // The plate as the summary shows it: "京A·12345", upper-cased.
  std::string plateText() const;

  // This and the view getters below return null until loadView has run.
  const std::shared_ptr<platform::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<platform::TableViewCell>& summaryCell() const { return summaryCell_; }
  const std::shared_ptr<platform::Label>& carPlateLabel() const { return carPlateLabel_; }
  const std::shared_ptr<platform::Label>& recordCountLabel() const { return recordCountLabel_; }
  const std::shared_ptr<platform::Label>& cutPointLabel() const { return cutPointLabel_; }
  const std::shared_ptr<platform::Label>& fineLabel() const { return fineLabel_; }
  const std::shared_ptr<platform::Button>& searchButton() const { return searchButton_; }
  const std::shared_ptr<platform::ImageView>& congratulationImageView() const { return congratulationImageView_; }
  const std::shared_ptr<platform::Label>& congratulationLabel() const { return congratulationLabel_; }

  int numberOfSectionsInTableView(platform::TableView& t) override;
  int numberOfRowsInSection(platform::TableView& t, int section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& t,
                                                                 platform::IndexPath path) override;
  double heightForRowAtIndexPath(platform::TableView& t, platform::IndexPath path) override;
  double heightForHeaderInSection(platform::TableView& t, int section) override;
  double heightForFooterInSection(platform::TableView& t, int section) override;
  std::shared_ptr<platform::View> viewForHeaderInSection(platform::TableView& t, int section) override;
  std::shared_ptr<platform::View> viewForFooterInSection(platform::TableView& t, int section) override;

 private:
  // The latest answer's violations, or an empty list without a model or an answer. Entries may be
  // null, so check each one before using it.
  const std::vector<std::shared_ptr<KDMIllegalRecord>>& records() const;
  void takeAnswer(const std::optional<std::string>& message);
  void fillSummary();
  void layoutPage();

  // Shared with the form, which can change the plate while a query runs.
  std::shared_ptr<SearchIllegalModel> model_;
  // The plate, city, code and numbers the running or last query was sent with.
  IllegalVehicleStoreModel asked_;
  std::function<void()> searchAgainHandler_;
  std::shared_ptr<platform::TableView> tableView_;
  std::shared_ptr<platform::TableViewCell> summaryCell_;
  std::shared_ptr<platform::Label> carPlateLabel_, recordCountLabel_, cutPointLabel_, fineLabel_;
  std::shared_ptr<platform::Button> searchButton_;
  std::shared_ptr<platform::ImageView> congratulationImageView_;
  std::shared_ptr<platform::Label> congratulationLabel_;
};

}  // namespace app
