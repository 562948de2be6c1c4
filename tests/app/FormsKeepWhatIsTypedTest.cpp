// Every form of the app that a table or a reply can rebuild keeps what the dealer typed, whatever
// order his finger takes: each value typed (with the replies of what was typed before landing in
// the middle of it), then the field after it tapped, then the one before it, then the form's
// submit. After every move each field typed stays on the screen with its text, the field tapped
// has the focus, and the submit sends what the fields show.
//
// The violation form is typed in every order of its plate and numbers: a number typed before the
// plate, whose lookup answers at once on the demo's own data, is the dealer's as one typed after.
//
// The pages run on the signed-in app with the demo marketplace's data (DemoMarketShellTest) and
// are touched through the window's hit test, as a finger does; a person puts the keyboard away
// before tapping what it covers. A form on a car page (the tender price, whose fees are asked at
// each key, and a bought car's sold price) is reached as the console reaches it, then by what is
// tapped on the page.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/ConsoleCarPage.h"
#include "auction/AuctionViewController.h"
#include "cardetail/ShowPicGuideViewController.h"
#include "core/PushLikePresentation.h"
#include "core/RootNavigation.h"
#include "demo/CarCatalogue.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Window.h"
#include "tests/app/DemoMarketShellTest.h"

namespace app::test {
namespace {

using platform::TestDriver;
using platform::TextField;
using platform::TextView;
using platform::View;

struct Form {
  const char* page;                 // the form's name: the page the console's `open` shows unless
                                    // `reach` says otherwise
  std::vector<std::string> values;  // typed into its text inputs from the top; "" leaves one as it is
  const char* submit;               // the title of what sends the form
  std::vector<std::string> sent;    // what its request carries as typed; none: the page checks
                                    // more than the typing (a picture, a city, the agreement)
  const char* reach = nullptr;      // the console line showing the page the form is on
  const char* opener = nullptr;     // tapped on that page to bring the form up
  const char* confirm = nullptr;    // tapped on the sheet the submit raises (in front of the page)
  std::vector<std::size_t> order = {};  // the inputs typed, by index from the top; none: top down
  const char* name = nullptr;           // the case's name, when the page has more than one
};

void PrintTo(const Form& form, std::ostream* out) { *out << (form.name ? form.name : form.page); }

// The violation form: 京, the plate, the 车架号 and the 发动机号; the plate's lookup answers with
// 北京 and numbers of its own, and 北京 needs no 车架号.
Form violationForm(std::vector<std::size_t> order, const char* name) {
  return {.page = "IllegalHomeViewController",
          .values = {"A12345", "LSVAB12345C678901", "ENG999"},
          .submit = "查询",
          .sent = {"京A12345", "LSVAB12345C678901", "ENG999"},
          .order = std::move(order),
          .name = name};
}

const Form kForms[] = {
    {"NewRegisterViewController", {"张三", "13800138000", "1234", "123456", "K0001"}, "注册", {}},
    {"RegisterViewController", {"张三", "110101199001011234", "13800138000", "123456", "1234"}, "注册", {}},
    {"ForgetPwdController", {"demo", "1234", "654321", "654321"}, "确定", {}},
    {"ChangePwdController", {"kdm2016", "654321", "654321"}, "确定", {}},
    {"AdivceFeedBackViewController", {"列表刷新太慢"}, "提交", {"列表刷新太慢"}},
    {"ApplyAuctionAuthorityViewController", {"110101199001011234"}, "提交申请", {}},
    // Every order a finger can take: 北京 needs no 车架号, so its row goes once the plate's answer is
    // in, unless the dealer typed in it or types in it as the plate's editing ends.
    violationForm({0, 1, 2}, "IllegalHomeViewController"),
    violationForm({1, 0, 2}, "IllegalHomeViewController_VinPlateEngine"),
    violationForm({1, 2, 0}, "IllegalHomeViewController_VinEnginePlate"),
    violationForm({2, 1, 0}, "IllegalHomeViewController_EngineVinPlate"),
    {"EmissionHomeViewController", {"大众汽车牌SVW7183LJi"}, "查询", {"大众汽车牌SVW7183LJi"}},
    // The tender row of a car in its tender period: the fee replies of the price land while it is
    // typed, and the sheet of the tender is confirmed.
    {.page = "TenderPrice", .values = {"23.45"}, .submit = "确认投标", .sent = {"23.45"}, .reach = "car 31003",
     .confirm = "确认投标"},
    // The price a bought car was sold on at, from its page in the bought list.
    {.page = "SoldPrice", .values = {"13.2"}, .submit = "确定", .sent = {"13.2"}, .reach = "bought",
     .opener = "我已卖出"},
};

class FormsKeepWhatIsTypedTest : public DemoMarketShellTest, public ::testing::WithParamInterface<Form> {
 protected:
  void SetUp() override {
    DemoMarketShellTest::SetUp();
    server_.keepRequests();
    // The program's `car ID`, and the page the bought list opens for a car whose deal is done and
    // which has not been sold on yet.
    shell_->addCommand("car", ConsoleCarPage::usage(),
                       platform::Shell::LaterCommand([this](const std::string& args, platform::Shell::Answer answer) {
                         ConsoleCarPage::open(args, std::move(answer), [this] { return shell_->screen(); });
                       }));
    shell_->addCommand("bought", "bought                  open the page of a bought car not sold on",
                       [this](const std::string&) -> std::string {
                         const demo::CarCatalogue seeded(server_.baseUrl());
                         std::string id;
                         for (const auto& car : seeded.cars()) {
                           if (car.order && car.order->buyerUserId == demo::kDemoDealerUserId &&
                               car.order->publishStatus == "3" && car.order->tstBuyerResult == "1" && !car.sale) {
                             id = car.publishId;
                             break;
                           }
                         }
                         auto navigation = rootNavigation();
                         auto top = navigation ? navigation->topViewController() : nullptr;
                         if (id.empty() || !top) return "no bought car to open\n";
                         // The dealer has seen the guide to the car's pictures before.
                         platform::UserDefaults::standard().setBool(true, kHaveShownPicGuideKey);
                         auto page = std::make_shared<AuctionViewController>();
                         page->setAuctionId(id);
                         page->setControllerType(2);
                         presentAsPushAndPopAnimation(*top, platform::NavigationController::make(page));
                         return "opened the bought car " + id + "\n";
                       });
  }

  // The text inputs a finger reaches on the page in front, from the top.
  std::vector<std::shared_ptr<View>> inputs() const {
    std::vector<std::shared_ptr<View>> out;
    for (auto& f : driver_->findAll<TextField>()) out.push_back(f);
    for (auto& t : driver_->findAll<TextView>()) out.push_back(t);
    std::erase_if(out, [&](const auto& v) { return !driver_->reachablePoint(*v); });
    auto top = [](const std::shared_ptr<View>& v) { return v->convertRectToView(v->bounds(), nullptr).origin; };
    std::stable_sort(out.begin(), out.end(), [&](const auto& a, const auto& b) {
      return top(a).y < top(b).y || (top(a).y == top(b).y && top(a).x < top(b).x);
    });
    return out;
  }

  // The view in front showing `text` that a finger reaches, on the screen as it is laid out now.
  std::shared_ptr<View> frontmostShowing(const std::string& text) const {
    window_->layoutIfNeeded();
    auto all = driver_->findAllByText(text);
    std::erase_if(all, [&](const auto& v) { return !driver_->reachablePoint(*v); });
    return all.empty() ? nullptr : all.back();
  }

  static std::string textOf(const View& v) {
    if (auto* f = dynamic_cast<const TextField*>(&v)) return f->text();
    if (auto* t = dynamic_cast<const TextView*>(&v)) return t->text();
    return {};
  }

  // A finger on `v`: the keyboard put away first when it covers `v`, as a person does.
  void touch(const View& v) {
    const platform::Rect r = v.convertRectToView(v.bounds(), nullptr);
    if (window_->keyboardFrame().contains({r.midX(), r.midY()})) {
      if (auto editing = window_->firstResponder()) editing->resignFirstResponder();
    }
    EXPECT_TRUE(driver_->tap(v)) << "the tap landed on something in front";
    advance(1);
  }

  // Replaces the input's text as a person does: what it holds deleted (the replies of the deleting
  // landing on the emptied input), then the value typed key by key, the replies of what was typed
  // before landing half way.
  void typeInto(View& v, const std::string& value) {
    auto half = value.size() / 2;
    while (half < value.size() && (static_cast<unsigned char>(value[half]) & 0xC0) == 0x80) ++half;  // whole characters
    const std::string first = value.substr(0, half), rest = value.substr(half);
    if (auto* f = dynamic_cast<TextField*>(&v)) {
      driver_->clear(*f);
      advance(1);
      EXPECT_TRUE(driver_->type(*f, first));
      advance(2);
      EXPECT_TRUE(driver_->type(*f, rest));
    } else if (auto* t = dynamic_cast<TextView*>(&v)) {
      while (!t->text().empty() && t->deleteBackward()) {
      }
      advance(1);
      EXPECT_TRUE(driver_->type(*t, first));
      advance(2);
      EXPECT_TRUE(driver_->type(*t, rest));
    }
  }

  // Every input typed so far shows what was typed, on the screen.
  void expectKept(const std::vector<std::shared_ptr<View>>& fields, const std::vector<std::string>& typed,
                  const std::string& move) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (typed[i].empty()) continue;
      EXPECT_TRUE(fields[i]->window() == window_ && TestDriver::isVisible(*fields[i]))
          << "field " << i + 1 << " went after " << move << "\n" << shell_->screen();
      EXPECT_EQ(platform::asciiUpper(textOf(*fields[i])), platform::asciiUpper(typed[i]))
          << "field " << i + 1 << " after " << move;
    }
  }

  // The fields of the requests received since `from`, one text per request.
  std::vector<std::string> requestsSince(std::size_t from) const {
    std::vector<std::string> out;
    const auto all = server_.requests();
    for (std::size_t i = from; i < all.size(); ++i) {
      std::string text = all[i].path;
      for (const auto& [k, v] : all[i].queryFields) text += "\n" + k + "=" + v;
      for (const auto& [k, v] : all[i].formFields) text += "\n" + k + "=" + v;
      out.push_back(text);
    }
    return out;
  }
};

TEST_P(FormsKeepWhatIsTypedTest, EachFieldKeepsWhatIsTypedAndTheSubmitSendsIt) {
  const Form& form = GetParam();
  shell_->perform(form.reach ? std::string(form.reach) : std::string("open ") + form.page);
  advance(3);
  if (form.opener) {
    // The page slides in while its car loads.
    std::shared_ptr<View> opener;
    for (int second = 0; second < 20 && !(opener = frontmostShowing(form.opener)); ++second) advance(1);
    ASSERT_TRUE(opener) << shell_->screen();
    touch(*opener);
    advance(2);
  }
  const auto fields = inputs();
  ASSERT_EQ(fields.size(), form.values.size()) << shell_->screen();
  std::vector<std::size_t> order = form.order;
  if (order.empty()) {
    for (std::size_t i = 0; i < form.values.size(); ++i) {
      if (!form.values[i].empty()) order.push_back(i);
    }
  }
  std::vector<std::string> typed(fields.size());
  for (std::size_t k = 0; k < order.size(); ++k) {
    const std::size_t i = order[k];
    SCOPED_TRACE("field " + std::to_string(i + 1));
    touch(*fields[i]);
    ASSERT_TRUE(fields[i]->isFirstResponder()) << shell_->screen();
    typeInto(*fields[i], form.values[i]);
    typed[i] = form.values[i];
    advance(1);
    expectKept(fields, typed, "typing");
    for (const std::size_t other : {k + 1, k - 1}) {
      if (other >= order.size()) continue;
      const std::string move = other > k ? "the next field tapped" : "the field before tapped";
      touch(*fields[order[other]]);
      EXPECT_TRUE(fields[order[other]]->isFirstResponder()) << move;
      expectKept(fields, typed, move);
    }
  }
  touch(*fields[order.back()]);
  const std::size_t before = server_.requests().size();
  auto submit = driver_->findByText(form.submit);
  ASSERT_TRUE(submit) << shell_->screen();
  const auto page = driver_->visiblePage();
  touch(*submit);
  advance(3);
  if (driver_->visiblePage() == page) expectKept(fields, typed, "the submit tapped");  // else it was done
  if (form.confirm) {  // the field goes with the sheet confirmed: it was done
    auto confirm = frontmostShowing(form.confirm);
    ASSERT_TRUE(confirm) << shell_->screen();
    touch(*confirm);
    advance(3);
  }
  if (form.sent.empty()) return;
  const auto sent = requestsSince(before);
  const bool carried = std::any_of(sent.begin(), sent.end(), [&](const std::string& request) {
    return std::all_of(form.sent.begin(), form.sent.end(), [&](const std::string& v) { return request.find(v) != std::string::npos; });
  });
  EXPECT_TRUE(carried) << "no request carried what was typed; sent:\n"
                       << [&] {
                            std::string all;
                            for (const auto& r : sent) all += r + "\n--\n";
                            return all;
                          }();
}

INSTANTIATE_TEST_SUITE_P(Forms, FormsKeepWhatIsTypedTest, ::testing::ValuesIn(kForms),
                         [](const ::testing::TestParamInfo<Form>& info) {
                           return std::string(info.param.name ? info.param.name : info.param.page);
                         });

}  // namespace
}  // namespace app::test
