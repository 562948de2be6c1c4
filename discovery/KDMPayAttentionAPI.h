// The follow request lives in discovery/requests, where the car page (below the car lists) reaches
// it too; the car lists keep including it by this name.
#pragma once

#include "discovery/requests/KDMPayAttentionAPI.h"
