// The parameter string of INFO PARAMS.
#pragma once

#include <string_view>

#include "protocol/game_settings.h"

namespace vostrel {

// Refills the parameter set from a string of binary digit groups, one group per
// parameter in table order, each followed by one separator character (any
// character). A '1' sets a bit, anything else or a missing character clears it.
void parseParameters(ParameterSet& parameters, std::string_view text);

}  // namespace vostrel
