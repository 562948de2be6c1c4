/*
 * Holds the inputs and answers of one violation query and runs the requests that fill them. An
 * entry's value comes from the dealer or from the plate lookup; fromLookup_ keeps a copy of the
 * looked-up text, and comparing it with the held value tells whose it is, so a lookup never
 * overwrites the dealer's input. The lookup's flags or the city list then decide which numbers a
 * query sends. Requests sit in members, so that starting one again can cancel the one before, and
 * their blocks are bound weakly to the model.
 */
#include "lookups/SearchIllegalModel.h"

#include <utility>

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

// A number as it goes out: the blanks a keyboard leaves around it are no part of it.
std::optional<std::string> withoutBlanks(const std::optional<std::string>& number) {
  // A missing number stays missing; one made only of blanks becomes an empty string.
  return number ? std::optional<std::string>(platform::trim(*number)) : std::nullopt;
}

// Missing and empty count as the same throughout the model.
bool isEmpty(const std::optional<std::string>& text) { return text.value_or("").empty(); }

// Runs a completion that may be empty.
template <class Block, class... Args>
void call(const Block& block, Args&&... args) {
  if (block) block(std::forward<Args>(args)...);
}

}  // namespace

SearchIllegalModel::SearchIllegalModel() { setTipsTitle(kTipsTitle); }

SearchIllegalModel::Text& SearchIllegalModel::valueOf(Entry entry) {
  // The cast only takes off the const that as_const added: this overload runs on a non-const
  // model, so writing through the result is allowed.
  return const_cast<Text&>(std::as_const(*this).valueOf(entry));
}

const SearchIllegalModel::Text& SearchIllegalModel::valueOf(Entry entry) const {
  switch (entry) {
    case Entry::PlateArea: return carPlateArea;
    case Entry::PlateNumber: return carPlateNumber;
    case Entry::City: return city;
    case Entry::RecognizeNumber: return carRecognizeNumber;
    // Leaves the switch for the return below it, which gives the function a result on every path.
    case Entry::EngineNumber: break;
  }
  return engineNumber;
}

SearchIllegalModel::Filler SearchIllegalModel::filledBy(Entry entry) const {
  const Text& value = valueOf(entry);
  if (isEmpty(value)) return Filler::Nobody;
  // With "A1" looked up and "A1" held the lookup filled it; once the held text is "A2", or no
  // looked-up copy is kept, it is the dealer's.
  return fromLookup_[static_cast<std::size_t>(entry)] == value ? Filler::Lookup : Filler::Dealer;
}

bool SearchIllegalModel::takeFromDealer(Entry entry, const Text& value) {
  Text taken = entry == Entry::RecognizeNumber || entry == Entry::EngineNumber ? withoutBlanks(value) : value;
  Text& held = valueOf(entry);
  // Compared after trimming, and with missing equal to empty: " 123 " over "123" is no change.
  const bool changed = held.value_or("") != taken.value_or("");
  held = std::move(taken);
  // Dropping the looked-up copy makes the value the dealer's even when he gives the very text the
  // lookup found.
  fromLookup_[static_cast<std::size_t>(entry)].reset();
  // A code or a supported flag must not outlive the city it belongs to.
  if (entry == Entry::City && isEmpty(held)) {
    cityCode.reset();
    isCitySupported = false;
  }
  // Another plate is another car: what the lookup said about the one before is not this one's.
  if (changed && (entry == Entry::PlateArea || entry == Entry::PlateNumber)) emptyWhatTheLookupFilled();
  return changed;
}

void SearchIllegalModel::takeCityFromDealer(const Text& name, const Text& code) {
  // The name goes first: for an empty one takeFromDealer clears the code and the flag, which are
  // then set below.
  takeFromDealer(Entry::City, name);
  cityCode = code;
  isCitySupported = true;
}

void SearchIllegalModel::clearQueryFields(const std::string& area) {
  for (auto& filled : fromLookup_) filled.reset();
  carPlateArea = area;
  carPlateNumber.reset();
  city.reset();
  carRecognizeNumber.reset();
  engineNumber.reset();
  // With the copies and values gone, no city or number counts as the dealer's, so this also clears
  // the city code, the supported flag and the lookup's answers.
  emptyWhatTheLookupFilled();
}

void SearchIllegalModel::emptyWhatTheLookupFilled() {
  for (const Entry entry : {Entry::City, Entry::RecognizeNumber, Entry::EngineNumber}) {
    // Entries nobody filled pass through too, so a code left beside an empty city goes as well. A
    // number the dealer typed stays, while a looked-up one next to it is emptied.
    if (filledBy(entry) == Filler::Dealer) continue;
    valueOf(entry).reset();
    fromLookup_[static_cast<std::size_t>(entry)].reset();
    if (entry == Entry::City) {
      cityCode.reset();
      isCitySupported = false;
    }
  }
  // These describe the earlier plate and go even when the dealer's own city stays; without
  // retCity, isNeeded turns to the city list.
  retCity.reset();
  retCarRecognizeNumber.reset();
  retEngineNumber.reset();
  retIsCityNeedRecognizeNumber = false;
  retIsCityNeedEngineNumber = false;
}

// True only when the value was written, which tells the caller whether data tied to it may follow.
// A value from an earlier lookup can be replaced, but an empty finding leaves it alone.
bool SearchIllegalModel::fillFromLookup(Entry entry, const Text& found) {
  if (filledBy(entry) == Filler::Dealer || isEmpty(found)) return false;
  valueOf(entry) = found;
  fromLookup_[static_cast<std::size_t>(entry)] = found;
  return true;
}

SearchIllegalModel::~SearchIllegalModel() {
  if (cityListApi_) cityListApi_->cancel();
  if (engineVinApi_) engineVinApi_->cancel();
  if (illegalQueryApi_) illegalQueryApi_->cancel();
}

void SearchIllegalModel::requestProvincesAndCitiesWithCompletion(std::function<void()> completion) {
  // Once there are provinces nothing is fetched and the completion runs before this method
  // returns.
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
        // Clears the member before the completion runs, so that the completion can start a new
        // request, while the local pointer keeps the finished request and the block stored in it
        // alive until the block returns.
        auto done = std::exchange(self.cityListApi_, nullptr);
        auto reply = std::dynamic_pointer_cast<KDMCityListResponse>(response);
        // A reply of another type leaves the lists as they were, yet the caller still hears that
        // the request is over.
        if (!reply) return call(completion);
        self.provinceAndCityList = reply->provinceAndCityList();
        // The lists are built off the main queue from a copy and handed back to it.
        auto finish = platform::weakBind(&self, [completion](SearchIllegalModel& model, CitySelectLists& lists) {
          lists.applyTo(model);
          call(completion);
        });
        platform::globalQueue().async([finish, provinces = self.provinceAndCityList] {
          auto lists = CitySelectLists::build(provinces);
          // The block is mutable because finish takes the lists by non-const reference, and a
          // plain lambda's captures are const.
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
        // What the dealer gave meanwhile is his: the answer fills only what he left empty.
        self.fillFromLookup(Entry::RecognizeNumber, reply->carRecognizeNumber);
        self.fillFromLookup(Entry::EngineNumber, reply->engineNumber);
        // The code and the supported flag follow only when the name was taken; otherwise they
        // would describe a different city from the one held.
        if (self.fillFromLookup(Entry::City, reply->cityName)) {
          self.cityCode = reply->cityCode;
          self.isCitySupported = reply->isSupportSearchIllegal;
        }
        // Kept even where the dealer's values won: isNeeded compares retCity with the held city
        // and uses the two flags below only when they match.
        self.retCarRecognizeNumber = reply->carRecognizeNumber;
        self.retEngineNumber = reply->engineNumber;
        self.retCity = reply->cityName;
        self.retIsCityNeedRecognizeNumber = reply->isNeedCarRecognizeNumber;
        self.retIsCityNeedEngineNumber = reply->isNeedEngineNumber;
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
  // The score and the fine go with the records, since all three are set together by a good answer.
  totalCutScore.reset();
  totalFine.reset();
  // A number the form does not show is not asked about: the dealer never sees what would go out.
  illegalQueryApi_ =
      std::make_shared<KDMIllegalQueryAPI>(sessionId(), cityCode, carPlateArea, carPlateNumber,
                                           numberToSend(Entry::EngineNumber), numberToSend(Entry::RecognizeNumber));
  illegalQueryApi_->setSuccessBlock(platform::weakBind(
      this, [completion](SearchIllegalModel& self, const std::shared_ptr<KDMNetworkResponseBase>& response) {
        auto done = std::exchange(self.illegalQueryApi_, nullptr);
        auto reply = std::dynamic_pointer_cast<KDMIllegalQueryResponse>(response);
        // All three must hold for an answer to count: the expected type, result 0 and the success
        // flag. Otherwise the completion gets the no-data text and the fields emptied above stay
        // empty.
        if (!reply || reply->result() != 0 || !reply->isSuccess) return call(completion, Text(kNoDataText));
        self.cityRecords = reply->cityRecords;
        self.totalCutScore = std::to_string(reply->cityRecords.cutPoint);
        self.isAttention = reply->cityRecords.isAttention;
        self.totalFine = std::to_string(reply->cityRecords.fine);
        // No message at all is how the caller recognises success.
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
        // The completion runs only once a count has arrived; on any other reply attentionCarCount
        // keeps its value and the caller is not called.
        if (!reply || reply->result() != 0) return;
        self.attentionCarCount = reply->count;
        call(completion);
      }));
  countApi_->startInEngine(mainEngine());
}

// The lookup's flag wins for the city it named; for another city the list's field, chosen by the
// member pointer, decides. With no city, or one the list does not hold, the number counts as
// needed, so the form asks for it rather than leaving it out.
bool SearchIllegalModel::isNeeded(bool lookupFlag, const std::optional<std::string> KDMIllegalCity::*listFlag) const {
  if (retCity && city && *retCity == *city) return lookupFlag;
  if (!city) return true;
  for (const auto& province : provinceAndCityList) {
    if (!province) continue;
    for (const auto& each : province->series) {
      // The first city of that name settles it: "1" means needed, and another value or none means
      // not needed.
      if (each && each->city_name == city) return (*each).*listFlag == "1";
    }
  }
  return true;
}

bool SearchIllegalModel::isNeedRecognizeNumber() const {
  return isNeeded(retIsCityNeedRecognizeNumber, &KDMIllegalCity::classa);
}

bool SearchIllegalModel::isNeedEngineNumber() const { return isNeeded(retIsCityNeedEngineNumber, &KDMIllegalCity::engine); }

SearchIllegalModel::Text SearchIllegalModel::numberToSend(Entry entry) const {
  // A hidden number goes out as an empty string, whatever is held: an engine number from the
  // lookup is not sent for a city that needs only the recognize number. A shown but unset one
  // stays missing.
  return isNumberShown(entry) ? withoutBlanks(valueOf(entry)) : Text("");
}

void SearchIllegalModel::takeFromOldRecord(Entry entry, const Text& value) {
  valueOf(entry) = value;
  // Marked as looked up, not as the dealer's, so isNumberShown lets it through only if the city
  // needs it. Takes the value untrimmed, as numberToSend trims it later.
  fromLookup_[static_cast<std::size_t>(entry)] = value;
}

bool SearchIllegalModel::isNumberShown(Entry entry) const {
  // Meant for the two number entries: whatever is not RecognizeNumber is judged by the engine
  // number's rule.
  const bool needed = entry == Entry::RecognizeNumber ? isNeedRecognizeNumber() : isNeedEngineNumber();
  // A number the dealer typed stays visible, and so is sent, even when the city does not ask for
  // it.
  return needed || filledBy(entry) == Filler::Dealer;
}

}  // namespace app
