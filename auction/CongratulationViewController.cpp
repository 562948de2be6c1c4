/*
 * Builds the deal card as a layout made in code, fills in the amount and runs a three-step bounce
 * of the car picture. The layout closure makes a CongratulationView with three constraint objects,
 * and viewDidLoad hands those same objects to the controller. From then on the controller only
 * changes their constants, and the view's layoutSubviews turns them into frames. The amount is
 * written to its label once, in viewDidLoad, so a price set later does not show.
 */
#include "auction/CongratulationViewController.h"

#include "cardetail/CarPageLook.h"
#include "platform/foundation/WeakBind.h"
#include "platform/services/UsageAnalytics.h"
#include "platform/ui/Window.h"

namespace app {

namespace {

constexpr double kCardWidth = 270;
constexpr double kCardHeight = 290;
// The picture grows from 60 to 100, dips to 95 and returns to 100, while its top moves from 44 to
// 24. The first step keeps its centre in place: 44 + 60 / 2 and 24 + 100 / 2 are both 74.
constexpr double kCarSideBefore = 60;
constexpr double kCarSide = 100;
constexpr double kCarSideSqueezed = 95;
constexpr double kTopBefore = 44;
constexpr double kTop = 24;

// The card over a dimmed window: the car picture (its size and its distance from the card's top
// are the three constants the bounce changes), the words, the amount and the button.
class CongratulationView : public platform::View {
 public:
  // The constants start at the values from before the bounce, so the first layout draws the small
  // picture. They are shared because the controller keeps hold of the same objects.
  CongratulationView()
      : carWidth(std::make_shared<platform::LayoutConstraint>("carImageWidthContraint", kCarSideBefore)),
        carHeight(std::make_shared<platform::LayoutConstraint>("carImageHeightContraint", kCarSideBefore)),
        top(std::make_shared<platform::LayoutConstraint>("congratulationTopContraint", kTopBefore)) {}
  std::string className() const override { return "CongratulationView"; }

  void layoutSubviews() override {
    View::layoutSubviews();
    const platform::Rect b = bounds();
    card->setFrame({(b.size.width - kCardWidth) / 2, (b.size.height - kCardHeight) / 2, kCardWidth, kCardHeight});
    const double carW = carWidth->constant(), carH = carHeight->constant();
    car->setFrame({(kCardWidth - carW) / 2, top->constant(), carW, carH});
    // The words hang from the picture's lower edge and so move with it: the heading sits at 44 +
    // 60 + 14 = 118 before the bounce and at 24 + 100 + 14 = 138 after it. The button is measured
    // from the card's bottom instead and stays at 230.
    const double below = top->constant() + carH + 14;
    heading->setFrame({15, below, kCardWidth - 30, 26});
    amount->setFrame({15, below + 34, kCardWidth - 30, 22});
    button->setFrame({20, kCardHeight - 20 - 40, kCardWidth - 40, 40});
  }

  std::shared_ptr<platform::LayoutConstraint> carWidth, carHeight, top;
  std::shared_ptr<platform::View> card;
  std::shared_ptr<platform::ImageView> car;
  std::shared_ptr<platform::Label> heading;
  std::shared_ptr<platform::Label> amount;
  std::shared_ptr<platform::Button> button;
};

}  // namespace

// Each construction registers the layout again under the same name, so it is known before this
// controller's view is asked for.
CongratulationViewController::CongratulationViewController() : platform::ViewController(kLayoutName) {
  registerLayout();
}

void CongratulationViewController::registerLayout() {
  platform::LayoutRegistry::registerLayout(kLayoutName, [] {
    // The closure captures nothing: every run builds a separate view tree with its own
    // constraints, so two cards never share a bounce.
    auto view = platform::makeView<CongratulationView>();
    view->setFrame(platform::screenBounds());
    view->setBackgroundColor(platform::Color::black(0.6));
    view->card = platform::makeView<platform::View>();
    view->card->setBackgroundColor(platform::Color::white());
    view->addSubview(view->card);
    view->car = platform::makeView<platform::ImageView>(platform::Image::named("third_car"));
    view->card->addSubview(view->car);
    view->heading = platform::makeView<platform::Label>();
    view->heading->setText("恭喜您，竞拍成功！");
    view->heading->setFont(platform::Font::boldSystem(20));
    view->heading->setTextColor(carpage::orange());
    view->heading->setTextAlignment(platform::TextAlignment::Center);
    view->card->addSubview(view->heading);
    view->amount = platform::makeView<platform::Label>();
    view->amount->setFont(platform::Font::system(15));
    view->amount->setTextColor(platform::Color::gray(0.2));
    view->amount->setTextAlignment(platform::TextAlignment::Center);
    view->card->addSubview(view->amount);
    view->button = platform::Button::make(platform::Button::Type::Custom);
    view->button->setTitle("我知道了", platform::ControlState::Normal);
    view->button->setTitleColor(platform::Color::white(), platform::ControlState::Normal);
    view->button->titleLabel()->setFont(platform::Font::system(16));
    view->card->addSubview(view->button);
    // The owner is the view whose layoutSubviews reads these constants.
    for (const auto& c : {view->carWidth, view->carHeight, view->top}) c->setOwner(view);
    platform::LayoutObjects objects;
    objects.topLevel = {view};
    // The keys must match the names that the controller's outlet accessors look up. The heading
    // has no outlet because its text is fixed here.
    objects.outlets = {{"view", view},
                       {"bgView", view->card},
                       {"carImageView", view->car},
                       {"totalPriceLabel", view->amount},
                       {"dismissButton", view->button}};
    return objects;
  });
}

void CongratulationViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  // If the view is of another type, the cast gives null and the three members stay empty; the code
  // that moves the picture tests them for that reason.
  if (auto card = std::dynamic_pointer_cast<CongratulationView>(view())) {
    carImageWidthContraint_ = card->carWidth;
    carImageHeightContraint_ = card->carHeight;
    congratulationTopContraint_ = card->top;
  }
  if (auto bg = bgView()) bg->layer().setCornerRadius(2);
  if (auto label = totalPriceLabel()) label->setText("应付总计：" + totalPrice_ + "万元");
  if (auto button = dismissButton()) {
    // Caps of 4 points keep the picture's edges unstretched when it is drawn across the button's
    // 230 by 40 points.
    const platform::EdgeInsets caps{4, 4, 4, 4};
    button->setBackgroundImage(platform::Image::named("conformButtonOrange").resizableImage(caps),
                               platform::ControlState::Normal);
    button->setBackgroundImage(platform::Image::named("conformButtonOrange_pressed").resizableImage(caps),
                               platform::ControlState::Highlighted);
    // Bound weakly, because the controller holds the view that holds the button; a strong handler
    // would close that circle and keep them all alive.
    button->addTarget(this, platform::ControlEventTouchUpInside,
                      platform::weakBind(this, [](CongratulationViewController& self, platform::Control&) {
                        self.dismissButtonClicked();
                      }));
  }
}

void CongratulationViewController::dismissButtonClicked() {
  if (dismissButtonClicked_) dismissButtonClicked_();
}

// Width and height change together, which keeps the picture square. Only the constants change
// here; the frames follow at the next layout, which the caller has to bring about.
void CongratulationViewController::setCarImageSide(double side) {
  if (carImageWidthContraint_) carImageWidthContraint_->setConstant(side);
  if (carImageHeightContraint_) carImageHeightContraint_->setConstant(side);
}

void CongratulationViewController::viewWillAppear(bool animated) {
  platform::ViewController::viewWillAppear(animated);
  platform::usageAnalytics().beginLogPageView(className());
  auto root = view();
  // Settles the starting frames first, so that the animation runs from them and does not also
  // animate a layout that was still pending.
  root->layoutIfNeeded();
  // Each step starts when the one before ends, finished or not; the card may be gone by then.
  std::weak_ptr<CongratulationViewController> weak =
      std::static_pointer_cast<CongratulationViewController>(shared_from_this());
  // Frames have to change inside an animation block to be animated. Setting the constants alone
  // would leave the move to a later layout pass, outside the block.
  auto relayout = [weak] {
    if (auto self = weak.lock()) self->view()->layoutIfNeeded();
  };
  platform::View::animate(
      0.5,
      [weak, relayout] {
        auto self = weak.lock();
        if (!self) return;
        self->setCarImageSide(kCarSide);
        if (self->congratulationTopContraint_) self->congratulationTopContraint_->setConstant(kTop);
        relayout();
      },
      [weak, relayout](bool) {
        platform::View::animate(
            0.08,
            [weak, relayout] {
              if (auto self = weak.lock()) self->setCarImageSide(kCarSideSqueezed);
              relayout();
            },
            [weak, relayout](bool) {
              // The last step has no completion of its own; undisturbed, the bounce takes 0.5 +
              // 0.08 + 0.12 = 0.7 seconds.
              platform::View::animate(0.12, [weak, relayout] {
                if (auto self = weak.lock()) self->setCarImageSide(kCarSide);
                relayout();
              });
            });
      });
}

void CongratulationViewController::viewWillDisappear(bool animated) {
  platform::ViewController::viewWillDisappear(animated);
  // Has to pass the same name as viewWillAppear, or the begin and end of the page view would not
  // pair up.
  platform::usageAnalytics().endLogPageView(className());
}

}  // namespace app
