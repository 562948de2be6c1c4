// A blank gap row of the charge rules.
#pragma once

#include "core/net/ModelBase.h"

namespace app {

class BlankModel : public KDMNetworkModelBase {};

}  // namespace app
