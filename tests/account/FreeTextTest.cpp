// Every free text the dealer types and the app sends, against texts that say nothing (blanks of
// every kind) or hold what no page can show as typed (control characters, direction overrides):
// each field refuses them with its own words and sends what is plain.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "account/AdivceFeedBackViewController.h"
#include "account/ApplyToChangeManager.h"
#include "account/NewRegisterViewController.h"
#include "account/RegisterViewController.h"
#include "core/PushLikePresentation.h"
#include "tests/account/AccountFixture.h"
#include "ui/TaviProgressHUD.h"

namespace app::test {
namespace {

// Picks the answer a text must get: a Blank one the field's words for an empty entry, a Hidden one
// its words about characters that cannot be shown, and a Plain one a sending.
enum class Kind { Blank, Hidden, Plain };

struct Text {
  const char* what;
  // A std::string and not a bare pointer, because the row with the NUL has to keep what follows
  // it; a C string would end after 张三.
  std::string text;
  Kind kind;
};

// Every text is five to seven characters long, counting the stray byte as one. That is more than
// the four that are too short for a reason and within the ten allowed for a name, so length alone
// never decides the answer.
const std::vector<Text>& texts() {
  static const std::vector<Text> table = {
      {"ASCII blanks", "     ", Kind::Blank},
      {"full-width blanks", "\u3000\u3000\u3000\u3000\u3000", Kind::Blank},
      {"no-break, em and tab blanks", "\u00A0\u2003\t\u00A0\u3000 ", Kind::Blank},
      {"a NUL", std::string("张三") + '\0' + "李四", Kind::Hidden},
      {"a C0 control", "张三\x01李四", Kind::Hidden},
      {"an escape", "张三\x1b[2J李", Kind::Hidden},
      {"a DEL", "张三\x7f李四", Kind::Hidden},
      {"a C1 control", "张三\xC2\x85李四", Kind::Hidden},
      {"a right-to-left override", "张三\u202E李四", Kind::Hidden},
      {"a left-to-right embedding", "张三\u202A李四", Kind::Hidden},
      {"a first-strong isolate", "张三\u2068李四", Kind::Hidden},
      {"a pop isolate", "张三李四\u2069", Kind::Hidden},
      {"no UTF-8", "张三\xff李四", Kind::Hidden},
      {"a plain text", "张三李四王", Kind::Plain},
      {"a plain text with blanks inside", "张三\u3000李四", Kind::Plain},
  };
  return table;
}

constexpr char kSent[] = "sent";

// Each method enters one text into one page and returns what came of it. They are public because
// the test takes their addresses as &FreeTextTest::feedback, which C++ does not allow for
// protected members from the derived test class.
class FreeTextTest : public AccountTest {
 public:
  void SetUp() override {
    AccountTest::SetUp();
    KDMNetworkEngines::setEngineForRole(KDMNetworkEngines::Role::Crm,
                                        std::make_shared<KDMNetworkAPIEngine>("127.0.0.1:8100/crm"));
  }
  // What the page answered: "sent", or the text it showed (empty when it showed none).
  std::string answer(bool sent) {
    // The text is read before the HUD is dismissed. Dismissing it and waiting three seconds keeps
    // it from being taken for the answer to the next text.
    const std::string shown = sent ? kSent : hudText();
    TaviProgressHUD::dismiss();
    advance(3);
    return shown;
  }

  std::string feedback(const std::string& text) {
    auto page = std::make_shared<AdivceFeedBackViewController>();
    presentAsPushAndPopAnimation(*rootPage(), platform::NavigationController::make(page));
    advance(1);
    EXPECT_TRUE(page->inputTextView()->becomeFirstResponder());
    page->inputTextView()->insertText(text);
    // Requests add up over all texts of the test, so a sending shows as a rise over this count and
    // not as a count of one.
    const auto before = requestsTo("Feedback.ashx");
    page->clickCommitButton();
    run();
    const bool sent = requestsTo("Feedback.ashx") > before;
    dismissAsPushAndPopAnimation(*page);
    advance(1);
    return answer(sent);
  }

  std::string changeReason(const std::string& text) {
    auto form = std::make_shared<ApplyToChangeManager>();
    // This form sends nothing itself: it hands the reason to its block, and that counts as sent.
    // The block writes to a local variable, so the form has to be finished with before the method
    // returns.
    bool taken = false;
    form->setChangeManagerReason([&taken](const std::string&, int64_t) { taken = true; });
    auto nav = show(std::make_shared<platform::ViewController>());
    nav->pushViewController(form, false);
    run();
    form->changeManagerreasonTextView()->becomeFirstResponder();
    form->changeManagerreasonTextView()->insertText(text);
    form->applyForChangingManager();
    run();
    return answer(taken);
  }

  std::string signUpName(const std::string& name) {
    client_->clearRules();
    reply("RegistService.ashx", {{"result", "0"},
                                 {"data", {{"CityList", {{{"CityName", "北京"}, {"CityId", "110100"}}}}}}});
    auto page = std::make_shared<NewRegisterViewController>();
    page->setLoginBlock([](const std::string&, const std::string&) {});
    show(page);
    // All the other fields get values that pass their checks, and a city and the agreement are
    // chosen as well, so the name alone decides whether the registration goes out.
    setText(page->nameTextField(), name);
    setText(page->phoneTextField(), "13912345678");
    setText(page->verifyCodeTextField(), "123456");
    setText(page->passwordTextField(), "12345a");
    page->clickSelectCityButton();
    run();
    page->didSelectRowAtIndexPath(*page->cityTable(), {0, 0});
    advance(1);
    page->clickAgreebutton();
    client_->clearRules();  // the registration waits: only whether it went out counts
    const auto before = requestsTo("RegistService.ashx");
    page->clickConfirmButton();
    // Asked right after the tap and before run(), since the request leaves within the tap itself.
    // The count was taken after the city list had come from the same address, so the list is not
    // mistaken for a registration.
    const bool sent = requestsTo("RegistService.ashx") > before;
    run();
    return answer(sent);
  }

  std::string crmName(const std::string& name) {
    auto page = std::make_shared<RegisterViewController>();
    show(page);
    setText(page->nameTextField(), name);
    setText(page->identityTextField(), "11010119900307123X");
    setText(page->phoneTextField(), "13912345678");
    setText(page->passwordTextField(), "123456");
    setText(page->verifyCodeTextField(), "112233");
    page->clickAgreebutton();
    // Nothing has to be loaded first on this page, and no reply is set for the registration.
    // Whether it went out is again read before run().
    const auto before = requestsTo("registration");
    page->clickConfirmButton();
    const bool sent = requestsTo("registration") > before;
    run();
    return answer(sent);
  }
};

TEST_F(FreeTextTest, EveryFreeTextRefusesBlanksAndHiddenCharacters) {
  struct Field {
    const char* name;
    std::function<std::string(FreeTextTest&, const std::string&)> enter;
    std::string blank, hidden;
  };
  const std::vector<Field> fields = {
      {"意见反馈", &FreeTextTest::feedback, "请选择或填写要反馈的问题", "反馈内容含有无法显示的字符，请删除后再提交。"},
      // A reason of blanks is too short: the form stays and says nothing, as with four characters.
      {"申请换人 reason", &FreeTextTest::changeReason, "", "申请理由含有无法显示的字符，请删除后再提交。"},
      {"注册 name", &FreeTextTest::signUpName, "姓名不为空，最多10个字符。", "姓名含有无法显示的字符，请重新输入。"},
      {"CRM 注册 name", &FreeTextTest::crmName, "请输入完整信息", "姓名含有无法显示的字符，请重新输入。"},
  };
  // Four fields with fifteen texts each make sixty entries, all on one fixture, with a new page
  // for every entry. The trace names the field and the text, as the expected words alone would not
  // tell the rows apart.
  for (const auto& field : fields) {
    for (const auto& text : texts()) {
      SCOPED_TRACE(std::string(field.name) + ": " + text.what);
      // For 意见反馈, the text with a DEL expects the words about characters that cannot be shown, and
      // five blanks expect the request to fill something in. For a reason, blanks expect an empty
      // string, which means that no text was shown.
      const std::string expected = text.kind == Kind::Blank ? field.blank : text.kind == Kind::Hidden ? field.hidden : kSent;
      EXPECT_EQ(field.enter(*this, text.text), expected);
    }
  }
}

}  // namespace
}  // namespace app::test
