#pragma once
// Where a writer sends the bytes of a file it produces piece by piece (a file being written, a
// growing byte vector). Each call appends its bytes; a sink reports a failure by throwing Error.
#include "core/bytes.h"

#include <functional>

namespace vistrel {

using ByteSink = std::function<void(ByteView)>;

} // namespace vistrel
