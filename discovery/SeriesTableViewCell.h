// A series row of the series panel: the series' name and, when it has cars on auction, "共N辆".
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace app {

class SeriesTableViewCell : public platform::TableViewCell {
 public:
  static constexpr char kReuseIdentifier[] = "SeriesTableViewCell";
  SeriesTableViewCell();
  std::string className() const override { return "SeriesTableViewCell"; }

  void seriesName(const std::string& name);
  // "共%@辆" of a count above 0, else nothing.
  void seriesCarCount(const std::string& count);
  // Orange (YES) or grey (NO) name.
  void cellIsSelected(bool selected);

  std::shared_ptr<platform::Label> seriesNameLabel() const { return seriesNameLabel_; }
  std::shared_ptr<platform::Label> seriesCarCountLabel() const { return seriesCarCountLabel_; }

 private:
  std::shared_ptr<platform::Label> seriesNameLabel_;
  std::shared_ptr<platform::Label> seriesCarCountLabel_;
};

}  // namespace app
