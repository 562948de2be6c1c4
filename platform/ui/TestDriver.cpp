#include "platform/ui/TestDriver.h"

#include "platform/ui/Control.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Utf.h"

namespace platform {

namespace {

void walkTree(const std::shared_ptr<View>& v, const std::function<void(const std::shared_ptr<View>&)>& visit) {
  if (v->isHidden() || v->alpha() < 0.01) return;
  visit(v);
  for (auto& s : v->subviews()) walkTree(s, visit);
}

std::shared_ptr<ViewController> descend(std::shared_ptr<ViewController> vc) {
  while (vc) {
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(vc); nav && nav->topViewController()) {
      vc = nav->topViewController();
    } else if (auto tab = std::dynamic_pointer_cast<TabBarController>(vc); tab && tab->selectedViewController()) {
      vc = tab->selectedViewController();
    } else {
      break;
    }
  }
  return vc;
}

}  // namespace

void TestDriver::walk(const std::function<void(const std::shared_ptr<View>&)>& visit) const {
  if (window_) walkTree(window_, visit);
}

bool TestDriver::isVisible(const View& v) {
  if (!v.window()) return false;
  for (auto cur = v.weak_from_this().lock(); cur; cur = cur->superview()) {
    if (cur->isHidden() || cur->alpha() < 0.01) return false;
  }
  return true;
}

std::vector<std::shared_ptr<View>> TestDriver::findAllByText(const std::string& text) const {
  std::vector<std::shared_ptr<View>> out;
  walk([&](const std::shared_ptr<View>& v) {
    if (auto b = std::dynamic_pointer_cast<Button>(v)) {
      if (b->currentTitle() == text) out.push_back(b);
      return;
    }
    if (auto l = std::dynamic_pointer_cast<Label>(v)) {
      auto owner = std::dynamic_pointer_cast<Button>(l->superview());
      if (l->text() == text && !(owner && owner->titleLabel() == l)) out.push_back(l);
    } else if (auto f = std::dynamic_pointer_cast<TextField>(v)) {
      if (f->text() == text) out.push_back(f);
    } else if (auto t = std::dynamic_pointer_cast<TextView>(v)) {
      if (t->text() == text) out.push_back(t);
    }
  });
  return out;
}

std::shared_ptr<View> TestDriver::findByText(const std::string& text) const {
  auto all = findAllByText(text);
  return all.empty() ? nullptr : all.front();
}

std::shared_ptr<View> TestDriver::findByTag(int tag) const {
  std::shared_ptr<View> found;
  walk([&](const std::shared_ptr<View>& v) {
    if (!found && v->tag() == tag) found = v;
  });
  return found;
}

bool TestDriver::tapAt(Point p) {
  if (!window_ || !window_->hitTest(p)) return false;
  window_->touchDown(p);
  window_->touchUp(p);
  return true;
}

bool TestDriver::tap(const View& v) {
  if (!window_ || v.window() != window_) return false;
  const Rect b = v.bounds();
  const Point p = v.convertPointToView({b.midX(), b.midY()}, nullptr);
  auto hit = window_->hitTest(p);
  if (!hit) return false;
  // A label inside a button is shown by the button, which takes its touches.
  const bool landed = hit->isDescendantOfView(v) || (v.isDescendantOfView(*hit) && dynamic_cast<Control*>(hit.get()));
  window_->touchDown(p);
  window_->touchUp(p);
  return landed;
}

bool TestDriver::tapText(const std::string& text) {
  auto v = findByText(text);
  return v && tap(*v);
}

bool TestDriver::type(TextField& field, const std::string& text) {
  if (!field.becomeFirstResponder()) return false;
  bool all = true;
  for (const auto& cp : utf::decode(text)) {
    std::string one;
    utf::append(one, cp.value);
    all = field.insertText(one) && all;
  }
  return all;
}

bool TestDriver::type(TextView& view, const std::string& text) {
  if (!view.becomeFirstResponder()) return false;
  bool all = true;
  for (const auto& cp : utf::decode(text)) {
    std::string one;
    utf::append(one, cp.value);
    all = view.insertText(one) && all;
  }
  return all;
}

bool TestDriver::clear(TextField& field) {
  if (!field.becomeFirstResponder()) return false;
  while (!field.text().empty()) {
    if (!field.deleteBackward()) return false;
  }
  return true;
}

bool TestDriver::pressReturn(TextField& field) { return field.pressReturn(); }

std::vector<std::shared_ptr<ViewController>> TestDriver::presentedPages() const {
  std::vector<std::shared_ptr<ViewController>> out;
  auto root = window_ ? window_->rootViewController() : nullptr;
  for (auto p = root ? root->presentedViewController() : nullptr; p; p = p->presentedViewController()) out.push_back(p);
  return out;
}

std::shared_ptr<ViewController> TestDriver::visiblePage() const {
  return window_ ? descend(window_->topPresentedViewController()) : nullptr;
}

std::vector<std::shared_ptr<ViewController>> TestDriver::navigationStack() const {
  auto page = visiblePage();
  auto nav = page ? page->navigationController() : nullptr;
  return nav ? nav->viewControllers() : std::vector<std::shared_ptr<ViewController>>{};
}

std::vector<std::shared_ptr<View>> TestDriver::overlays() const {
  std::vector<std::shared_ptr<View>> out;
  if (!window_) return out;
  for (auto& v : window_->subviews()) {
    if (!window_->isPageView(*v)) out.push_back(v);
  }
  return out;
}

}  // namespace platform
