/*
 * Ties class names to factories in the page registry, so a page can be made from a string by code
 * that does not include its header. Registering builds no page; each factory makes a new one when
 * it is called.
 */
#include "account/AccountPages.h"

#include <memory>

#include "account/AdivceFeedBackViewController.h"
#include "account/ApplyAuctionAuthorityCompleteViewController.h"
#include "account/ApplyAuctionAuthorityViewController.h"
#include "account/ChangePwdController.h"
#include "account/CustomerManagerListViewController.h"
#include "account/ForgetPwdController.h"
#include "account/MoreViewController.h"
#include "account/MyCenterViewController.h"
#include "account/NewRegisterViewController.h"
#include "account/NoticeListController.h"
#include "account/RegisterSuccessViewController.h"
#include "account/RegisterViewController.h"
#include "core/PageClassRegistry.h"

namespace app {

// A lookup finds these names only after this has run. The strings are keys compared at run time,
// so renaming a class does not change its key, and the compiler will not notice one that no longer
// matches. Keep the spelling as it stands, "AdivceFeedBackViewController" included.
void registerAccountPages() {
  // Factories use make_shared because a page built on AccountFormPage calls shared_from_this while
  // loading, which throws on an object no shared_ptr owns.
  registerPageClass("MyCenterViewController", [] { return std::make_shared<MyCenterViewController>(); });
  registerPageClass("CustomerManagerListViewController",
                    [] { return std::make_shared<CustomerManagerListViewController>(); });
  registerPageClass("NoticeListController", [] { return std::make_shared<NoticeListController>(); });
  registerPageClass("MoreViewController", [] { return std::make_shared<MoreViewController>(); });
  registerPageClass("NewRegisterViewController", [] { return std::make_shared<NewRegisterViewController>(); });
  registerPageClass("ForgetPwdController", [] { return std::make_shared<ForgetPwdController>(); });
  registerPageClass("ChangePwdController", [] { return std::make_shared<ChangePwdController>(); });
  registerPageClass("AdivceFeedBackViewController", [] { return std::make_shared<AdivceFeedBackViewController>(); });
  registerPageClass("ApplyAuctionAuthorityViewController",
                    [] { return std::make_shared<ApplyAuctionAuthorityViewController>(); });
  registerPageClass("RegisterViewController", [] { return std::make_shared<RegisterViewController>(); });
  registerPageClass("RegisterSuccessViewController", [] { return std::make_shared<RegisterSuccessViewController>(); });
  registerPageClass("ApplyAuctionAuthorityCompleteViewController",
                    [] { return std::make_shared<ApplyAuctionAuthorityCompleteViewController>(); });
}

}  // namespace app
