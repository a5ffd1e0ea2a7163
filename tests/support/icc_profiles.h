#pragma once
// ICC profiles made with Little CMS for tests: an RGB profile with Adobe RGB's primaries and a
// plain 2.2 gamma, optionally with tabulated curves so long that the profile needs several JPEG
// APP2 chunks.
#include "core/bytes.h"

namespace vistrel::test {

// curveEntries 0: parametric gamma curves (a profile of a few hundred bytes); otherwise every
// channel's curve is a table of that many 16-bit entries (about 2 bytes each).
Bytes adobeLikeProfile(int curveEntries = 0);

} // namespace vistrel::test
