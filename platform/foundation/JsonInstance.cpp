/*
 * Holds the explicit instantiation that the header's extern template declaration relies on.
 */
#include "platform/foundation/JsonInstance.h"

template class nlohmann::basic_json<>;
