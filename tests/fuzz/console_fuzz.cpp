// Arbitrary bytes as what a person types into the text console: each line a command, run on a
// page with text fields, buttons (one opens another such page, one presents one), a switch, a
// table whose rows open pages and a two-column wheel, with the app's time let run between
// commands as a person waits for the screen. A fresh clock, window and console for each input, so
// what one run leaves behind (a task, a page that holds itself) shows as a leak. A quit drops the
// clock at once with whatever it still holds (a page sliding in), as the app's end does.
//
// "shot" lines are passed over: they write a picture wherever the line says.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/SimulatedScheduler.h"
#include "platform/foundation/Environment.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Control.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextInput.h"

namespace {
using namespace ::platform;

class Lots : public TableViewDataSource, public TableViewDelegate, public PickerViewDataSource, public PickerViewDelegate {
 public:
  std::function<void()> open;
  int numberOfRowsInSection(TableView&, int) override { return 12; }
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& t, IndexPath path) override {
    auto cell = t.dequeueReusableCellWithIdentifier("lot", path);
    cell->textLabel()->setText("拍品 " + std::to_string(path.row + 1));
    return cell;
  }
  void didSelectRowAtIndexPath(TableView&, IndexPath) override {
    if (open) open();
  }
  int numberOfComponentsInPickerView(PickerView&) override { return 2; }
  int numberOfRowsInComponent(PickerView&, int c) override { return c == 0 ? 20 : 12; }
  std::optional<std::string> titleForRow(PickerView&, int row, int c) override {
    return c == 0 ? std::to_string(2026 - row) + "年" : std::to_string(row + 1) + "月";
  }
  void didSelectRow(PickerView&, int, int) override {}
};

class FuzzPage : public ViewController {
 public:
  void viewDidLoad() override {
    setTitle("出价");
    auto label = makeView<Label>(Rect::make(20, 70, 280, 24));
    view()->addSubview(label);
    auto phone = makeView<TextField>(Rect::make(20, 96, 280, 34));
    phone->setPlaceholder("手机号");
    view()->addSubview(phone);
    auto code = makeView<TextField>(Rect::make(20, 132, 180, 34));
    code->setSecureTextEntry(true);
    view()->addSubview(code);
    auto submit = button("提交", 20, 170);
    submit->addTarget(this, ControlEventTouchUpInside, [label, phone](Control&) { label->setText(phone->text()); });
    auto next = button("详情", 120, 170);
    next->addTarget(this, ControlEventTouchUpInside, [this](Control&) { openNext(); });
    auto modal = button("弹出", 220, 170);
    modal->addTarget(this, ControlEventTouchUpInside,
                     [this](Control&) { presentViewController(std::make_shared<FuzzPage>(), true); });
    view()->addSubview(makeView<Switch>());
    lots_ = std::make_shared<Lots>();
    lots_->open = [this] { openNext(); };
    auto table = makeView<TableView>(Rect::make(0, 214, 320, 140));
    table->registerClass("lot");
    table->setDataSource(lots_);
    table->setDelegate(lots_);
    view()->addSubview(table);
    auto wheel = makeView<PickerView>();
    wheel->setFrame(Rect::make(0, 356, 320, 212));
    wheel->setDataSource(lots_);
    wheel->setDelegate(lots_);
    view()->addSubview(wheel);
  }

 private:
  std::shared_ptr<Button> button(const std::string& title, double x, double y) {
    auto b = makeView<Button>(Rect::make(x, y, 90, 40));
    b->setTitle(title, ControlState::Normal);
    view()->addSubview(b);
    return b;
  }
  void openNext() {
    if (auto nav = navigationController()) nav->pushViewController(std::make_shared<FuzzPage>(), true);
  }
  std::shared_ptr<Lots> lots_;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  environment().setScreen({320, 568, 2});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto clock = SimulatedScheduler::make();
  auto previous = setScheduler(clock);
  bool quit = false;
  {
    auto window = Window::make();
    window->setRootViewController(NavigationController::make(std::make_shared<FuzzPage>()));
    window->makeKeyAndVisible();
    std::istringstream in;
    std::ostringstream out;
    Shell shell(window, in, out);
    shell.setPageMaker([](const std::string& name) -> std::shared_ptr<ViewController> {
      return name == "FuzzPage" ? std::make_shared<FuzzPage>() : nullptr;
    });
    shell.setPushReceiver([window](const nlohmann::json& payload) {
      if (payload.is_object() && payload.contains("page")) {
        window->rootViewController()->presentViewController(std::make_shared<FuzzPage>(), true);
      }
    });
    clock->advance(1);
    (void)shell.screen();  // numbers the handles the first command names
    std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
    for (std::string line; std::getline(lines, line);) {
      std::istringstream words(line);
      std::string command;
      words >> command;
      if (command == "shot") continue;
      shell.perform(line);
      if (command == "quit" || command == "exit") {
        quit = true;
        break;
      }
      clock->advance(1);  // the screen comes back after the console's settle time
    }
  }
  if (!quit) clock->advance(5);
  setScheduler(previous);
  return 0;
}
