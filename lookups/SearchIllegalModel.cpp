#include "lookups/SearchIllegalModel.h"

#include "core/net/KDMNetworkEngines.h"
#include "core/session/UserManager.h"
#include "lookups/CitySelectLists.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/WeakBind.h"

namespace app {

namespace {

std::optional<std::string> sessionId() {
  auto user = UserManager::sharedInstance().currentUser();
  return user ? user->sessionId : std::nullopt;
}

std::shared_ptr<KDMNetworkAPIEngine> mainEngine() {
  return KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Net);
}

// Runs a completion that may be empty.
template <class Block, class... Args>
void call(const Block& block, Args&&... args) {
  if (block) block(std::forward<Args>(args)...);
}

}  // namespace

SearchIllegalModel::SearchIllegalModel() { setTipsTitle(kTipsTitle); }

SearchIllegalModel::~SearchIllegalModel() {
  if (cityListApi_) cityListApi_->cancel();
  if (engineVinApi_) engineVinApi_->cancel();
  if (illegalQueryApi_) illegalQueryApi_->cancel();
}

void SearchIllegalModel::requestProvincesAndCitiesWithCompletion(std::function<void()> completion) {
  if (provinceArray().empty()) {
    requestCityListWithCompletion(std::move(completion));
  } else {
    call(completion);
  }
}

void SearchIllegalModel::requestCityListWithCompletion(std::function<void()> completion) {
  if (cityListApi_) cityListApi_->cancel();
  cityListApi_ = std::make_shared<KDMCityListAPI>(sessionId());
  cityListApi_->setSuccessBlock(platform::weakBind(
      this, [completion](SearchIllegalModel& self, const std::shared_ptr<KDMNetworkResponseBase>& response) {
        auto done = std::exchange(self.cityListApi_, nullptr);
        auto reply = std::dynamic_pointer_cast<KDMCityListResponse>(response);
        if (!reply) return call(completion);
        self.provinceAndCityList = reply->provinceAndCityList();
        // The lists are built off the main queue from a copy and handed back to it.
        auto finish = platform::weakBind(&self, [completion](SearchIllegalModel& model, CitySelectLists& lists) {
          lists.applyTo(model);
          call(completion);
        });
        platform::globalQueue().async([finish, provinces = self.provinceAndCityList] {
          auto lists = CitySelectLists::build(provinces);
          platform::mainQueue().async([finish, lists = std::move(lists)]() mutable { finish(lists); });
        });
      }));
  cityListApi_->setFailBlock(platform::weakBind(this, [completion](SearchIllegalModel& self, const auto&) {
    self.cityListApi_.reset();
    call(completion);
  }));
  cityListApi_->startInEngine(mainEngine());
}

void SearchIllegalModel::searchCarRecognizeAndEngineNumberWithCompletion(std::function<void()> completion) {
  if (engineVinApi_) engineVinApi_->cancel();
  engineVinApi_ = std::make_shared<KDMEngineVinQueryAPI>(sessionId(), carPlateArea, carPlateNumber);
  engineVinApi_->setSuccessBlock(platform::weakBind(
      this, [completion, area = carPlateArea, number = carPlateNumber](
                SearchIllegalModel& self, const std::shared_ptr<KDMNetworkResponseBase>& response) {
        auto done = std::exchange(self.engineVinApi_, nullptr);
        auto reply = std::dynamic_pointer_cast<KDMEngineVinQueryResponse>(response);
        // The city and numbers belong to the plate asked: once the plate has changed they would
        // be another car's, and the answer is not taken.
        if (!reply || self.carPlateArea != area || self.carPlateNumber != number) return call(completion);
        // What the dealer typed or picked meanwhile is his: the answer fills only what he left
        // empty, and an answer without a number or a city leaves what is there.
        auto fill = [](Text& entry, const Text& found) {
          if (entry.value_or("").empty() && !found.value_or("").empty()) entry = found;
        };
        fill(self.carRecognizeNumber, reply->carRecognizeNumber);
        fill(self.engineNumber, reply->engineNumber);
        self.retCarRecognizeNumber = reply->carRecognizeNumber;
        self.retEngineNumber = reply->engineNumber;
        self.retCity = reply->cityName;
        self.retIsCityNeedRecognizeNumber = reply->isNeedCarRecognizeNumber;
        self.retIsCityNeedEngineNumber = reply->isNeedEngineNumber;
        if (self.city.value_or("").empty() && !reply->cityName.value_or("").empty()) {
          self.city = reply->cityName;
          self.cityCode = reply->cityCode;
          self.isCitySupported = reply->isSupportSearchIllegal;
        }
        call(completion);
      }));
  engineVinApi_->setFailBlock(platform::weakBind(this, [completion](SearchIllegalModel& self, const auto&) {
    self.engineVinApi_.reset();
    call(completion);
  }));
  engineVinApi_->startInEngine(mainEngine());
}

void SearchIllegalModel::requestIllegalRecordsWithCompletion(std::function<void(const Text& message)> completion) {
  if (illegalQueryApi_) illegalQueryApi_->cancel();
  // The answer held so far belongs to the car asked before: a query that fails must not leave it
  // to be shown under this car's plate.
  cityRecords.reset();
  totalCutScore.reset();
  totalFine.reset();
  illegalQueryApi_ = std::make_shared<KDMIllegalQueryAPI>(sessionId(), cityCode, carPlateArea, carPlateNumber,
                                                          engineNumber, carRecognizeNumber);
  illegalQueryApi_->setSuccessBlock(platform::weakBind(
      this, [completion](SearchIllegalModel& self, const std::shared_ptr<KDMNetworkResponseBase>& response) {
        auto done = std::exchange(self.illegalQueryApi_, nullptr);
        auto reply = std::dynamic_pointer_cast<KDMIllegalQueryResponse>(response);
        if (!reply || reply->result() != 0 || !reply->isSuccess) return call(completion, Text(kNoDataText));
        self.cityRecords = reply->cityRecords;
        self.totalCutScore = std::to_string(reply->cityRecords.cutPoint);
        self.isAttention = reply->cityRecords.isAttention;
        self.totalFine = std::to_string(reply->cityRecords.fine);
        call(completion, Text());
      }));
  illegalQueryApi_->setFailBlock(platform::weakBind(
      this, [completion](SearchIllegalModel& self, const std::optional<platform::HttpError>& error) {
        auto done = std::exchange(self.illegalQueryApi_, nullptr);
        // A reply that is no JSON dictionary carries no error of its own.
        call(completion, Text(error ? error->text : std::string("服务器返回异常")));
      }));
  illegalQueryApi_->startInEngine(mainEngine());
}

void SearchIllegalModel::requestAttentionCarCountWithCompletion(std::function<void()> completion) {
  if (countApi_ && countApi_->isRequesting()) countApi_->cancel();
  auto user = UserManager::sharedInstance().currentUser();
  countApi_ = std::make_shared<KDMFollowedCarCountAPI>(sessionId(), user ? user->vendorId : std::nullopt);
  countApi_->setSuccessBlock(platform::weakBind(
      this, [completion](SearchIllegalModel& self, const std::shared_ptr<KDMNetworkResponseBase>& response) {
        auto reply = std::dynamic_pointer_cast<KDMFollowedCarCountResponse>(response);
        if (!reply || reply->result() != 0) return;
        self.attentionCarCount = reply->count;
        call(completion);
      }));
  countApi_->startInEngine(mainEngine());
}

bool SearchIllegalModel::isNeeded(bool lookupFlag, const std::optional<std::string> KDMIllegalCity::*listFlag) const {
  if (retCity && city && *retCity == *city) return lookupFlag;
  if (!city) return true;
  for (const auto& province : provinceAndCityList) {
    if (!province) continue;
    for (const auto& each : province->series) {
      if (each && each->city_name == city) return (*each).*listFlag == "1";
    }
  }
  return true;
}

bool SearchIllegalModel::isNeedRecognizeNumber() const {
  return isNeeded(retIsCityNeedRecognizeNumber, &KDMIllegalCity::classa);
}

bool SearchIllegalModel::isNeedEngineNumber() const { return isNeeded(retIsCityNeedEngineNumber, &KDMIllegalCity::engine); }

}  // namespace app
