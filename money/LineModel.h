// A hairline row of the charge rules.
#pragma once

#include "core/net/ModelBase.h"

namespace app {

class LineModel : public KDMNetworkModelBase {};

}  // namespace app
