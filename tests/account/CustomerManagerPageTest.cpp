// The customer-manager pages on virtual time: the row's states and folding, the list's loads and
// empty states, the ratings and withdrawal with what each sends, the manager a confirmation rates
// when the list moves under it, and the change-request form's limits.
#include <gtest/gtest.h>

#include <vector>

#include "account/ApplyToChangeManager.h"
#include "account/CustomerManagerListViewController.h"
#include "account/CustomerManagerTableViewCell.h"
#include "account/EvaluationHistoryViewController.h"
#include "core/PageClassRegistry.h"
#include "platform/foundation/Text.h"
#include "tests/account/AccountFixture.h"
#include "ui/NoInfoView.h"

namespace app::test {
namespace {

using platform::IndexPath;
constexpr char kManagerListPath[] = "master_list";
constexpr char kRatePath[] = "appraise";
constexpr char kWithdrawPath[] = "cancel_change_master";

// One manager as the server lists him. The state goes into "appraise", which decides the row's
// text and button; "is_appraise" stays 0 throughout. The space in the telephone number is there
// for the dialling test.
nlohmann::json managerEntry(const char* master, const char* name, int state) {
  return {{"mastername", master}, {"fullname", name}, {"city_name", "北京"}, {"mobile", "139 0123-4567"},
          {"is_appraise", 0},     {"month", "2026-12"}, {"appraise", state}};
}
// The rows as a list, however many: a braced list of one JSON object is that object to some compilers.
nlohmann::json managersReply(const std::vector<nlohmann::json>& rows) {
  // A code of "1" marks an accepted reply; the refusals below use "0" and "5".
  return {{"code", "1"}, {"message", ""}, {"data", nlohmann::json(rows)}};
}
// Row 0 can be rated (state 9) and row 1 has a change request pending (state 6), so one list
// covers both uses of the row's button.
nlohmann::json twoManagers() { return managersReply({managerEntry("wangqiang", "王强", 9), managerEntry("lina", "李娜", 6)}); }
const nlohmann::json kAccepted = {{"code", "1"}, {"message", "评价成功"}, {"data", nlohmann::json::array()}};

// Fixture for the list page, with helpers that act through taps as a dealer would. page_ and nav_
// change with each open(), so the helpers read them at the time of the call.
class CustomerManagerPageTest : public AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    // Set before a page opens, so that its first load already finds an engine for the Php role.
    KDMNetworkEngines::setEngineForRole(KDMNetworkEngines::Role::Php, std::make_shared<KDMNetworkAPIEngine>("127.0.0.1:8100/php"));
  }
  std::shared_ptr<CustomerManagerListViewController> open() {
    // Made by its registered name and not by its constructor, so a missing registration shows up
    // here too.
    page_ = std::dynamic_pointer_cast<CustomerManagerListViewController>(makePageOfClass("CustomerManagerListViewController"));
    EXPECT_TRUE(page_);
    nav_ = show(page_);
    advance(1);
    page_->tableView()->layoutIfNeeded();
    return page_;
  }
  // Lays the table out first and fetches the cell anew on each call, because a reload or a fold
  // may put another cell in the row. Null when the row has none.
  std::shared_ptr<CustomerManagerTableViewCell> cell(int row) {
    page_->tableView()->layoutIfNeeded();
    return std::dynamic_pointer_cast<CustomerManagerTableViewCell>(
        page_->tableView()->cellForRowAtIndexPath(IndexPath::forRow(row, 0)));
  }
  // A failed assertion leaves only this helper, not the test. Callers that cannot go on without
  // the tap wrap it in ASSERT_NO_FATAL_FAILURE. No time passes, so animations and delayed replies
  // still need advance().
  void tap(const std::shared_ptr<platform::View>& view) {
    ASSERT_TRUE(view);
    ASSERT_TRUE(driver_->tap(*view));
    run();
  }
  // Only for a row that can be rated: in state 6 the same button asks for a withdrawal and the row
  // does not open.
  void unfold(int row) {
    ASSERT_NO_FATAL_FAILURE(tap(cell(row)->evaluatManager()));
    ASSERT_EQ(page_->currentIndex(), row);
  }
  // Button 1 confirms and button 0 backs out. The second afterwards covers the request and the
  // reload it may lead to.
  void confirmAlert() {
    auto alert = page_->shownAlert();
    ASSERT_TRUE(alert);
    ASSERT_NO_FATAL_FAILURE(tap(alert->buttonAtIndex(1)));
    advance(1);
  }
  // A missing label and a hidden one both read as "", which stands for no empty state.
  std::string emptyText() const {
    auto label = std::dynamic_pointer_cast<platform::Label>(page_->tableView()->viewWithTag(kNoInfoTextTag));
    return label && !label->isHidden() ? label->text() : "";
  }
  std::shared_ptr<CustomerManagerListViewController> page_;
  std::shared_ptr<platform::NavigationController> nav_;
};

// Needs no page or network: the cell is built and configured alone. Only states 0, 1, 2, 3 and 5
// go without a button; 9 and -1 read like 4, so an unknown state leaves the manager open to
// rating.
TEST(CustomerManagerCellTest, AFoldedRowShowsItsStateAndOnlyRatableRowsFoldOpen) {
  struct Case {
    int state;
    const char* text;
    bool button;
    const char* title;
  } cases[] = {
      {0, "客户经理王强竭诚为您服务", false, ""},
      {1, "本月已给予客户经理王强打赏100元", false, ""},
      {2, "本月已对客户经理王强评价为好评", false, ""},
      {3, "本月已对客户经理王强评价为差评", false, ""},
      {4, "您可对王强的服务进行评价", true, "评价"},
      {5, "新客户经理王强竭诚为您服务", false, ""},
      {6, "换人投诉已受理，72小时内处理完毕", true, "撤销换人"},
      {9, "您可对王强的服务进行评价", true, "评价"},
      {-1, "您可对王强的服务进行评价", true, "评价"},
  };
  // One cell serves all the cases. Each case leaves it open, so from the second on the checks for
  // a folded row also prove that configCell() folds a reused cell.
  auto row = std::make_shared<CustomerManagerTableViewCell>();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    row->configCell(std::make_shared<KDMCustomerManagerModel>(managerEntry("wangqiang", "王强", c.state)));
    EXPECT_EQ(row->topReminderLabel()->text(), c.text);
    EXPECT_EQ(row->topReminderLabel()->attributedText()->attributesAt(0).paragraph->lineSpacing, 4);
    EXPECT_EQ(!row->evaluatManager()->isHidden(), c.button);
    if (c.button) {
      // The title matters only where the button can be seen; a hidden button's title is not
      // checked.
      EXPECT_EQ(row->evaluatManager()->currentTitle(), c.title);
    }
    EXPECT_TRUE(row->bottomButtonView()->isHidden());
    EXPECT_TRUE(row->evaluateArrow()->isHidden());
    // Open, every row says the same, whatever it was rated.
    row->evaluatingStatus(true);
    EXPECT_EQ(row->topReminderLabel()->text(), CustomerManagerTableViewCell::kOpenText);
    EXPECT_FALSE(row->bottomButtonView()->isHidden());
    EXPECT_FALSE(row->evaluateArrow()->isHidden());
    EXPECT_TRUE(row->isSelectedRow());
  }
  // A record without its keys shows empty labels and state 0.
  row->configCell(std::make_shared<KDMCustomerManagerModel>(nlohmann::json::object()));
  // Without a name the text of state 0 simply closes up around the gap.
  EXPECT_EQ(row->nameLabel()->text(), "");
  EXPECT_EQ(row->topReminderLabel()->text(), "客户经理竭诚为您服务");
}

TEST(CustomerManagerCellTest, TheWithdrawButtonNeverFoldsOpenAndAReusedRowFoldsAgain) {
  auto row = std::make_shared<CustomerManagerTableViewCell>();
  int withdrawals = 0;
  // Keeps the value of each fold callback in order, so that an extra or a swapped call would show.
  std::vector<bool> folds;
  row->setNotChangeManager([&] { ++withdrawals; });
  row->setEvaluateManager([&](bool open) { folds.push_back(open); });
  row->configCell(std::make_shared<KDMCustomerManagerModel>(managerEntry("lina", "李娜", 6)));
  // In state 6 the click goes to the withdrawal callback alone: nothing is reported as folded and
  // the cell keeps its closed look.
  row->evaluateManagerButtonClicked();
  EXPECT_EQ(withdrawals, 1);
  EXPECT_TRUE(folds.empty());
  EXPECT_FALSE(row->isSelectedRow());
  EXPECT_TRUE(row->bottomButtonView()->isHidden());
  // The same row now showing a manager open to rating.
  row->configCell(std::make_shared<KDMCustomerManagerModel>(managerEntry("wangqiang", "王强", 9)));
  EXPECT_EQ(row->evaluatManager()->currentTitle(), "评价");
  // Two clicks on a ratable row open and fold it, hence true and then false, and the withdrawal
  // count stays at 1.
  row->evaluateManagerButtonClicked();
  row->evaluateManagerButtonClicked();
  EXPECT_EQ(withdrawals, 1);
  EXPECT_EQ(folds, (std::vector<bool>{true, false}));
}

TEST_F(CustomerManagerPageTest, ATelephoneTapCallsTheDialableNumberOnceAndAddsNothing) {
  reply(kManagerListPath, twoManagers());
  open();
  auto row = cell(0);
  // Counted before the taps, because a call must not leave a helper view behind in the row.
  const auto views = row->contentView()->subviews().size();
  tap(row->telphoneButton());
  tap(row->telphoneButton());
  // One address for each tap. The space is taken out for dialling and the hyphen stays, while the
  // button goes on showing the number as the server wrote it.
  EXPECT_EQ(platform::environment().openedURLs(), (std::vector<std::string>{"tel://1390123-4567", "tel://1390123-4567"}));
  EXPECT_EQ(row->contentView()->subviews().size(), views);
  EXPECT_EQ(row->telphoneButton()->currentTitle(), "139 0123-4567");
}

TEST_F(CustomerManagerPageTest, TheListLoadsSignedForTheDealerAndKeepsOneRowOpen) {
  reply(kManagerListPath, twoManagers());
  open();
  EXPECT_EQ(page_->title(), "客户经理");
  auto sent = lastRequestTo(kManagerListPath);
  ASSERT_TRUE(sent);
  EXPECT_EQ(field(*sent, "buyer_id"), "2001");
  EXPECT_EQ(field(*sent, "type"), "1");
  // Only the presence of the signature is checked; "<absent>" is what field() gives for a key that
  // was not sent.
  EXPECT_NE(field(*sent, "sn"), "<absent>");
  ASSERT_EQ(page_->dataArr().size(), 2u);
  EXPECT_EQ(cell(0)->nameLabel()->text(), "王强");
  EXPECT_EQ(cell(1)->evaluatManager()->currentTitle(), "撤销换人");
  // -1 means that no row is open.
  EXPECT_EQ(page_->currentIndex(), -1);
  EXPECT_TRUE(picture("customer-managers"));
  unfold(0);
  // An open row is 165 high and a folded one 105, so the rating buttons take up 60.
  EXPECT_EQ(page_->tableView()->rectForRowAtIndexPath(IndexPath::forRow(0, 0))->height(), 165);
  EXPECT_EQ(cell(0)->topReminderLabel()->text(), CustomerManagerTableViewCell::kOpenText);
  EXPECT_TRUE(picture("customer-managers-open"));
  // The open row's button folds it; any scroll folds it too.
  tap(cell(0)->evaluatManager());
  EXPECT_EQ(page_->currentIndex(), -1);
  unfold(0);
  // Three points are enough: any change of the offset folds the open row, and its height goes back
  // to 105.
  page_->tableView()->setContentOffset({0, 3});
  EXPECT_EQ(page_->currentIndex(), -1);
  EXPECT_TRUE(cell(0)->bottomButtonView()->isHidden());
  EXPECT_EQ(page_->tableView()->rectForRowAtIndexPath(IndexPath::forRow(0, 0))->height(), 105);
  // The record button opens the evaluation record.
  tap(page_->historyButton());
  advance(1);
  EXPECT_TRUE(std::dynamic_pointer_cast<EvaluationHistoryViewController>(nav_->topViewController()));
}

// Each open() starts with an empty page, so the first three loads are first loads. Type 11 is the
// state without managers and type 12 the one that offers a reload.
TEST_F(CustomerManagerPageTest, EmptyRefusedAndFailedLoads) {
  reply(kManagerListPath, managersReply(nlohmann::json::array()));
  open();
  EXPECT_EQ(emptyText(), noInfoContentOfType(11).message);
  // A refusal keeps an empty page on its no-manager state and shows the server's words.
  client_->clearRules();
  reply(kManagerListPath, {{"code", "0"}, {"message", "账号异常"}});
  open();
  EXPECT_EQ(hudText(), "账号异常");
  EXPECT_EQ(emptyText(), noInfoContentOfType(11).message);
  // A failed first load offers a reload by tap.
  client_->clearRules();
  replyFailure(kManagerListPath);
  open();
  EXPECT_EQ(emptyText(), noInfoContentOfType(12).message);
  client_->clearRules();
  reply(kManagerListPath, twoManagers());
  // The reload goes through the empty state's own button, found by its tag, on the page whose load
  // failed.
  tap(page_->tableView()->viewWithTag(kNoInfoButtonTag));
  advance(1);
  EXPECT_EQ(page_->dataArr().size(), 2u);
  EXPECT_EQ(emptyText(), "");
  // A failure after a load keeps the list, without a message or an empty state.
  client_->clearRules();
  replyFailure(kManagerListPath);
  page_->requestEvaluateList();
  run();
  // The failed reload must leave the two rows alone; the dealer is not told, as he still has a
  // list to work with.
  EXPECT_EQ(page_->dataArr().size(), 2u);
  EXPECT_EQ(emptyText(), "");
  EXPECT_EQ(hudText(), "");
}

TEST_F(CustomerManagerPageTest, TheLoadingOverlayShowsOnlyForTheFirstLoad) {
  auto slow = platform::ScriptedReply::withBody(twoManagers().dump());
  // Half a second keeps the answer back long enough to look at the overlay while the load is
  // running.
  slow.delay = 0.5;
  client_->replyTo(kManagerListPath, slow);
  // Built by hand instead of with open(), which would move the clock past the load and miss the
  // overlay.
  page_ = std::make_shared<CustomerManagerListViewController>();
  nav_ = show(page_);
  EXPECT_EQ(hudText(), "努力加载中...");
  advance(1);
  EXPECT_EQ(hudText(), "");
  page_->requestEvaluateList();
  run();
  EXPECT_EQ(hudText(), "") << "a reload while the list shows";
  // An empty list pulled down reloads under the pull's own wheel.
  client_->clearRules();
  auto empty = platform::ScriptedReply::withBody(managersReply(nlohmann::json::array()).dump());
  empty.delay = 0.5;
  client_->replyTo(kManagerListPath, empty);
  page_->requestEvaluateList();
  advance(1);
  ASSERT_TRUE(page_->dataArr().empty());
  // An offset of -60 stands for a list held pulled down. The same request on the same empty list
  // shows the overlay again once the offset is back at 0.
  page_->tableView()->setContentOffset({0, -60});
  page_->requestEvaluateList();
  run();
  EXPECT_EQ(hudText(), "");
  page_->tableView()->setContentOffset({0, 0});
  page_->requestEvaluateList();
  run();
  EXPECT_EQ(hudText(), "努力加载中...");
  // Lets the delayed answers arrive before the test ends.
  advance(1);
}

// Each case gives the row to act on, the steps up to the confirmation, the path that must be
// called and the fields it must carry; "<absent>" demands that a key is not sent. The steps
// capture the fixture and not a page, since every case opens a new one.
TEST_F(CustomerManagerPageTest, EachRatingSendsItsKindForTheRowsManagerAndReloads) {
  struct Case {
    const char* name;
    int row;
    std::function<void()> act;
    const char* path;
    std::map<std::string, std::string> sent;
  } cases[] = {
      {"tip", 0,
       [this] {
         tap(cell(0)->giveMoneyButton());
         advance(1);  // a page still coming in cannot be dismissed
         auto tip = page_->shownTipAlert();
         ASSERT_TRUE(tip);
         EXPECT_EQ(tip->message().string(), "您将给予客户经理王强打赏100元（100元将从您的保证金中扣除）");
         // The closing part about the deduction has a colour of its own; the last character is
         // enough to see it.
         EXPECT_EQ(tip->message().attributesAt(tip->message().length() - 1).color, platform::Color::rgb(247, 98, 73));
         EXPECT_EQ(tip->modalPresentationStyle(), platform::ModalPresentationStyle::OverCurrentContext);
         EXPECT_TRUE(picture("customer-managers-tip"));
         tip->conformButtonClicked();
         advance(1);
       },
       kRatePath, {{"appraise", "1"}, {"tips", "100"}, {"change_reason", "<absent>"}, {"master_name", "wangqiang"}}},
      {"good", 0,
       [this] {
         tap(cell(0)->goodPraiseButton());
         EXPECT_TRUE(driver_->findByText("您将对客户经理王强当月工作评价为好评"));
         confirmAlert();
       },
       kRatePath, {{"appraise", "2"}, {"tips", "<absent>"}, {"change_reason", "<absent>"}, {"master_name", "wangqiang"}}},
      {"bad", 0,
       [this] {
         tap(cell(0)->badPraiseButton());
         EXPECT_TRUE(driver_->findByText("您将对客户经理王强当月工作评价为差评"));
         confirmAlert();
       },
       kRatePath, {{"appraise", "3"}, {"tips", "<absent>"}, {"master_name", "wangqiang"}}},
      {"change", 0,
       [this] {
         tap(cell(0)->changeManagerButton());
         advance(1);
         auto form = std::dynamic_pointer_cast<ApplyToChangeManager>(nav_->topViewController());
         ASSERT_TRUE(form);
         // The form is told which row it was opened for, and hands that index back with the
         // reason.
         EXPECT_EQ(form->index(), 0);
         auto text = form->changeManagerreasonTextView();
         text->becomeFirstResponder();
         // Ten units, above the five the form asks for, so the tap on the button submits.
         text->insertText("上门不及时，沟通困难");
         tap(form->bottonButton());
         advance(1);
         EXPECT_EQ(nav_->topViewController(), page_);
       },
       kRatePath, {{"appraise", "4"}, {"change_reason", "上门不及时，沟通困难"}, {"tips", "<absent>"}, {"master_name", "wangqiang"}}},
      {"withdrawal", 1,
       [this] {
         tap(cell(1)->evaluatManager());
         // The withdrawal marks its row as the current one without opening it: the index is 1
         // while the rating buttons stay hidden.
         EXPECT_EQ(page_->currentIndex(), 1);
         EXPECT_TRUE(cell(1)->bottomButtonView()->isHidden());
         EXPECT_TRUE(driver_->findByText("您将撤销换人申请，客户经理李娜将继续为你服务（撤销后系统默认差评）"));
         confirmAlert();
       },
       kWithdrawPath, {{"from_type", "3"}, {"master_name", "lina"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    client_->clearRules();
    reply(kManagerListPath, twoManagers());
    reply(kRatePath, kAccepted);
    reply(kWithdrawPath, kAccepted);
    // Taken before open(), so the difference of 2 below is the page's first load plus the one
    // reload after the action.
    const auto listsBefore = requestsTo(kManagerListPath);
    open();
    // The rating buttons are in the part that folds out. Row 1 is left alone, because its button
    // would already start the withdrawal.
    if (c.row == 0) {
      ASSERT_NO_FATAL_FAILURE(unfold(0));
    }
    c.act();
    auto sent = lastRequestTo(c.path);
    ASSERT_TRUE(sent);
    EXPECT_EQ(field(*sent, "buyer_id"), "2001");
    for (const auto& [key, value] : c.sent) EXPECT_EQ(field(*sent, key), value) << key;
    EXPECT_EQ(requestsTo(kManagerListPath) - listsBefore, 2u) << "the list again after the accepted action";
    EXPECT_EQ(page_->currentIndex(), -1);
    EXPECT_EQ(hudText(), "");
  }
}

TEST_F(CustomerManagerPageTest, AConfirmationRatesTheManagerItWasAskedForWhateverTheListDidMeanwhile) {
  reply(kManagerListPath, twoManagers());
  reply(kRatePath, kAccepted);
  open();
  unfold(0);
  tap(cell(0)->goodPraiseButton());
  // The list scrolls (folding the row) and reloads in another order under the confirmation.
  page_->tableView()->setContentOffset({0, 2});
  client_->clearRules();
  // The order is turned round, so row 0 is now 李娜. A confirmation that looked its manager up by
  // row would rate her instead of 王强.
  reply(kManagerListPath, managersReply({managerEntry("lina", "李娜", 6), managerEntry("wangqiang", "王强", 9)}));
  reply(kRatePath, kAccepted);
  page_->requestEvaluateList();
  run();
  // Makes sure the row really was folded meanwhile: the confirmation cannot lean on the current
  // index either.
  ASSERT_EQ(page_->currentIndex(), -1);
  confirmAlert();
  auto sent = lastRequestTo(kRatePath);
  ASSERT_TRUE(sent);
  EXPECT_EQ(field(*sent, "master_name"), "wangqiang");
  EXPECT_EQ(field(*sent, "appraise"), "2");
}

TEST_F(CustomerManagerPageTest, BackingOutOfAWithdrawalLeavesThePendingRowFolded) {
  reply(kManagerListPath, twoManagers());
  open();
  // Row 0 is open first, so that backing out has an earlier state to return to.
  unfold(0);
  tap(cell(1)->evaluatManager());
  auto alert = page_->shownAlert();
  ASSERT_TRUE(alert);
  tap(alert->buttonAtIndex(0));
  // The index goes back from the withdrawal's row to the one that was open before.
  EXPECT_EQ(page_->currentIndex(), 0);
  EXPECT_EQ(requestsTo(kWithdrawPath), 0u);
  // Rebuilds the rows from the page's index. Had it stayed on row 1, the pending row would come
  // back open.
  page_->tableView()->reloadData();
  EXPECT_FALSE(cell(0)->bottomButtonView()->isHidden());
  EXPECT_TRUE(cell(1)->bottomButtonView()->isHidden());
  EXPECT_EQ(cell(1)->evaluatManager()->currentTitle(), "撤销换人");
}

// The rating names its manager by "mastername". With that empty the page sends nothing, says that
// the record is wrong and folds the row, although the dealer has confirmed.
TEST_F(CustomerManagerPageTest, ARecordWithoutAnAccountNameIsNeverRated) {
  reply(kManagerListPath, managersReply({managerEntry("", "王强", 9)}));
  reply(kRatePath, kAccepted);
  open();
  unfold(0);
  tap(cell(0)->goodPraiseButton());
  confirmAlert();
  EXPECT_EQ(requestsTo(kRatePath), 0u);
  EXPECT_EQ(hudText(), "客户经理信息有误，请刷新后重试");
  EXPECT_EQ(page_->currentIndex(), -1);
}

// A refusal shows the server's words or, without any, a general text; a lost request has a text of
// its own.
TEST_F(CustomerManagerPageTest, ARefusedOrFailedRatingSaysWhyAndFoldsTheRow) {
  struct Case {
    const char* name;
    std::function<void()> script;
    const char* text;
  } cases[] = {
      {"refusal", [this] { reply(kRatePath, {{"code", "0"}, {"message", "本月已评价"}}); }, "本月已评价"},
      {"refusal without words", [this] { reply(kRatePath, {{"code", "5"}}); }, "服务器返回异常"},
      {"transport", [this] { replyFailure(kRatePath); }, "网络不给力呀"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    client_->clearRules();
    reply(kManagerListPath, twoManagers());
    c.script();
    open();
    // Counted after the page's own load, unlike in the accepted cases, so equality at the end
    // means that no reload followed.
    const auto lists = requestsTo(kManagerListPath);
    unfold(0);
    tap(cell(0)->badPraiseButton());
    confirmAlert();
    EXPECT_EQ(hudText(), c.text);
    EXPECT_EQ(page_->currentIndex(), -1);
    EXPECT_EQ(requestsTo(kManagerListPath), lists);
  }
}

// Fixture that shows the form alone, above a plain root page so that it has somewhere to go back
// to. The callback records each submission; the index 3 is arbitrary and must come back unchanged.
class ChangeFormTest : public AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    form_ = std::make_shared<ApplyToChangeManager>();
    form_->setIndex(3);
    form_->setChangeManagerReason([this](const std::string& reason, int64_t index) {
      reasons_.push_back(reason);
      indexes_.push_back(index);
    });
    nav_ = show(std::make_shared<platform::ViewController>());
    nav_->pushViewController(form_, false);
    run();
    text_ = form_->changeManagerreasonTextView();
    // Gives the text the focus, as when a dealer starts to type; the placeholder is hidden from
    // then on.
    text_->becomeFirstResponder();
  }
  std::shared_ptr<ApplyToChangeManager> form_;
  std::shared_ptr<platform::NavigationController> nav_;
  std::shared_ptr<platform::TextView> text_;
  std::vector<std::string> reasons_;
  std::vector<int64_t> indexes_;
};

// Each of these characters counts as one unit, so four leave 140 - 4 = 136. Below five the button
// looks grey and a submission is ignored: no callback, and the form stays.
TEST_F(ChangeFormTest, FourUnitsAreIgnoredAndTheFifthSubmits) {
  EXPECT_EQ(form_->title(), "申请换人");
  text_->insertText("服务太差");
  EXPECT_EQ(form_->remainingWordsLabel()->text(), "还可以输入136字");
  EXPECT_FALSE(form_->submitLooksActive());
  EXPECT_EQ(form_->bottonButton()->titleColorForState(platform::ControlState::Normal), platform::Color::rgb(200, 200, 200));
  // Calls the submission directly, so the limit is shown to hold in the method itself and not just
  // in the look of the button.
  form_->applyForChangingManager();
  EXPECT_TRUE(reasons_.empty());
  EXPECT_EQ(nav_->topViewController(), form_);
  EXPECT_TRUE(picture("change-manager-form"));
  text_->insertText("了");
  EXPECT_TRUE(form_->submitLooksActive());
  EXPECT_EQ(form_->bottonButton()->titleColorForState(platform::ControlState::Normal), platform::Color::rgb(255, 132, 0));
  form_->applyForChangingManager();
  run();
  // Exactly one entry: the ignored attempt left nothing, and the fifth character let one
  // submission through, after which the form closes.
  EXPECT_EQ(reasons_, (std::vector<std::string>{"服务太差了"}));
  EXPECT_EQ(indexes_, (std::vector<int64_t>{3}));
  EXPECT_NE(nav_->topViewController(), form_);
}

// The limit counts UTF-16 units, in which an emoji is a pair. After 139 characters a pasted "了很久"
// keeps one character, while an emoji would end at 141 and is dropped whole, leaving 1 unit free.
// Three emoji use 6 and leave 134.
TEST_F(ChangeFormTest, LongTextIsCutTo140UnitsNeverInsideAPair) {
  std::string base;
  for (int i = 0; i < 139; ++i) base += "慢";
  struct Case {
    const char* name;
    std::string start, paste, kept;
    const char* counter;
  } cases[] = {
      {"a paste over the limit keeps the first 140 of text then paste", base, "了很久", base + "了", "还可以输入0字"},
      {"the 140th unit starts an emoji: it is left out whole", base, "😀", base, "还可以输入1字"},
      {"an emoji counts two", "", "😀😀😀", "😀😀😀", "还可以输入134字"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    text_->setText(c.start);
    // Inserted after the start text, so that the limit has to cut the joined text, not the paste
    // alone.
    text_->insertText(c.paste);
    EXPECT_EQ(text_->text(), c.kept);
    EXPECT_EQ(form_->remainingWordsLabel()->text(), c.counter);
    // Half a pair cannot be written as valid UTF-8, so a cut inside an emoji would be caught here.
    EXPECT_TRUE(platform::isValidUtf8(text_->text()));
  }
  // The placeholder comes back when the text is emptied.
  text_->setText("");
  text_->resignFirstResponder();
  // Empty text alone is not enough for the placeholder: it shows once the focus is gone and hides
  // again when the focus returns.
  EXPECT_FALSE(form_->reminderLabel()->isHidden());
  text_->becomeFirstResponder();
  EXPECT_TRUE(form_->reminderLabel()->isHidden());
}

}  // namespace
}  // namespace app::test
