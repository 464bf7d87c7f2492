/*
 * Resets the search statistics by zeroing the whole object at once.
 */
#include "search/search_stack.h"

#include <cstring>

namespace vostrel {

void SearchStatistics::clear() { std::memset(this, 0, sizeof(*this)); }

}  // namespace vostrel
