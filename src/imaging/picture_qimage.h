#pragma once
// The picture's bridge to QImage (Qt Gui): for the windows, which show and paste pictures, and
// for text drawing. The codecs and the command line's picture work never need it.
#include "core/picture.h"

#include <QImage>

namespace vistrel {

// A read-only QImage of Format_BGR888 over the picture's pixels (no copy; changing it makes
// a copy). It stays valid while the picture is alive and not resized.
QImage asQImage(const Picture& picture);
// A deep copy of any QImage, converted to 24 bits; transparency is flattened against white.
Picture pictureFromQImage(const QImage& image);

} // namespace vistrel
