/*
 * Holds a single maker in the current app context and runs it for each page asked for, so the
 * latest install decides.
 */
#include "auction/ChargeRulesPageMaker.h"

#include "core/util/AppContext.h"

namespace app {
namespace {

struct ChargeRulesPageMakerSlot {
  ChargeRulesPageMaker maker;
};

ChargeRulesPageMakerSlot& slot() { return AppContext::current().shared<ChargeRulesPageMakerSlot>(); }

}  // namespace

void setChargeRulesPageMaker(ChargeRulesPageMaker maker) { slot().maker = std::move(maker); }

std::shared_ptr<platform::ViewController> makeChargeRulesPage(const ChargeRulesPageArguments& arguments) {
  auto& maker = slot().maker;
  // Calling an empty std::function would throw, hence the test.
  return maker ? maker(arguments) : nullptr;
}

}  // namespace app
