// The emission standards of the models that match a typed model text or a trim (from a followed
// car or the history). A reply with models is recorded in the emission history; the search-again
// button returns to the emission home.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/BaseViewController.h"
#include "lookups/KDMCarModelEmissionAPI.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace app {

// The search inputs must be set before the view is loaded, since viewDidLoad sends the request
// with whatever they hold at that moment.
class EmissionResultViewController : public BaseViewController,
                                     public platform::TableViewDataSource,
                                     public platform::TableViewDelegate {
 public:
  using Text = std::optional<std::string>;
  // Height the tips strip takes once records have arrived.
  static constexpr double kTipsHeight = 47;
  // Notice types for the table: this one for a reply without records, the next for a failed
  // request, which also offers a retry.
  static constexpr int kNoDataState = 17;
  static constexpr int kFailedState = 12;

  std::string className() const override { return "EmissionResultViewController"; }

  const Text& carModel() const { return carModel_; }
  void setCarModel(Text text) { carModel_ = std::move(text); }
  const Text& carTypeId() const { return carTypeId_; }
  void setCarTypeId(Text text) { carTypeId_ = std::move(text); }
  const Text& carName() const { return carName_; }
  // The name is not part of the request; it only goes into the stored record.
  void setCarName(Text text) { carName_ = std::move(text); }
  // Optional: when no handler is set, the button just returns to the root page.
  void setSearchAgainHandler(std::function<void()> handler) { searchAgainHandler_ = std::move(handler); }

  void loadView() override;
  void viewDidLoad() override;

  void requestEmissionInfo();
  void clickSearchButton();
  // Replaces the stored rows with the current records, so calling it while the list is empty would
  // store an empty result. The page calls it only after a reply with records.
  void saveSearchResult();

  const std::vector<std::shared_ptr<KDMCarModelEmission>>& emissionRecords() const { return emissionRecords_; }
  const std::shared_ptr<KDMCarModelEmissionAPI>& api() const { return api_; }
  const std::shared_ptr<platform::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<platform::Button>& searchButton() const { return searchButton_; }
  double headerTipsViewHeightConstraint() const { return tipsHeight_; }

  int numberOfRowsInSection(platform::TableView& t, int section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& t,
                                                                 platform::IndexPath path) override;
  double heightForRowAtIndexPath(platform::TableView& t, platform::IndexPath path) override;

 private:
  void layoutPage();

  Text carModel_, carTypeId_, carName_;
  std::function<void()> searchAgainHandler_;
  std::shared_ptr<KDMCarModelEmissionAPI> api_;
  // Entries may be null; code that walks the list has to test each one.
  std::vector<std::shared_ptr<KDMCarModelEmission>> emissionRecords_;
  // Zero collapses the strip and gives its space to the table.
  double tipsHeight_ = 0;
  std::shared_ptr<platform::Label> tipsLabel_;
  std::shared_ptr<platform::TableView> tableView_;
  std::shared_ptr<platform::Button> searchButton_;
};

}  // namespace app
