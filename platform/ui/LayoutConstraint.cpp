/*
 * Stores a changed constant and flags the owner, if still alive.
 */
#include "platform/ui/LayoutConstraint.h"

namespace platform {

void LayoutConstraint::setConstant(double c) {
  if (c == constant_) return;
  constant_ = c;
  if (auto v = owner_.lock()) v->setNeedsLayout();
}

}  // namespace platform
