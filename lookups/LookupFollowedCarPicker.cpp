/*
 * Keeps one maker per app context and forwards each request for a picker page to it; the caller
 * gets a null page while no maker is set.
 */
#include "lookups/LookupFollowedCarPicker.h"

#include "core/util/AppContext.h"

namespace app {

namespace {

struct PickerMakerSlot {
  LookupFollowedCarPicker::Maker maker;
};

LookupFollowedCarPicker::Maker& slot() { return AppContext::current().shared<PickerMakerSlot>().maker; }

}  // namespace

void LookupFollowedCarPicker::setMaker(Maker maker) { slot() = std::move(maker); }

std::shared_ptr<platform::ViewController> LookupFollowedCarPicker::make(bool violation, Pick pick) {
  auto& maker = slot();
  return maker ? maker(violation, std::move(pick)) : nullptr;
}

}  // namespace app
