// A month of the evaluation record: the year (on the first month shown of a year), the month,
// and one line per kind of rating given that month: tips, good, bad and changes of manager.
// Kinds without entries take no room.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace app {

class EvaluationHistoryTableViewCell : public platform::TableViewCell {
 public:
  EvaluationHistoryTableViewCell();
  std::string className() const override { return "EvaluationHistoryTableViewCell"; }

  void year(const std::string& year, bool isShow);
  void month(const std::string& month);
  void isShowTopLineView(bool show);
  void dashangArray(const std::vector<std::string>& names);
  void haopingArray(const std::vector<std::string>& names);
  void chapingArray(const std::vector<std::string>& names);
  void huanrenArray(const std::vector<std::pair<std::string, std::string>>& changes);

  // The height the filled row needs.
  double fittingHeight() const;
  void layoutSubviews() override;

  std::shared_ptr<platform::Label> yearLabel() const { return year_; }
  std::shared_ptr<platform::Label> monthLabel() const { return month_; }
  std::shared_ptr<platform::View> topLineView() const { return topLine_; }
  std::shared_ptr<platform::Label> dashang() const { return pairs_[0].first; }
  std::shared_ptr<platform::Label> dashangLabel() const { return pairs_[0].second; }
  std::shared_ptr<platform::Label> haoping() const { return pairs_[1].first; }
  std::shared_ptr<platform::Label> haopingLabel() const { return pairs_[1].second; }
  std::shared_ptr<platform::Label> chaping() const { return pairs_[2].first; }
  std::shared_ptr<platform::Label> chapingLabel() const { return pairs_[2].second; }
  std::shared_ptr<platform::Label> huanren() const { return pairs_[3].first; }
  std::shared_ptr<platform::Label> huanrenLabel() const { return pairs_[3].second; }

 private:
  void fill(std::size_t pair, const char* title, const std::string& value);
  // Lays the lines out from the top; answers the bottom of the last one.
  double placeLines(double width) const;

  std::shared_ptr<platform::Label> year_, month_;
  std::shared_ptr<platform::View> topLine_;
  std::vector<std::pair<std::shared_ptr<platform::Label>, std::shared_ptr<platform::Label>>> pairs_;
};

}  // namespace app
