/*
 * Resamples the picture after the contrast step, so the softening works on already contrasted
 * pixels.
 */
#include "imaging/fake_hdr.h"

#include "imaging/resize.h"
#include "imaging/tone_effects.h"

namespace vistrel {

void fakeHdr(Picture& picture) {
    contrast(picture, kFakeHdrContrast);
    if (!picture.empty())
        resizeTo(picture, picture.width(), picture.height());
}

} // namespace vistrel
