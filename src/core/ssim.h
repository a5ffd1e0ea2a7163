#pragma once
// Structural similarity (SSIM) of two pictures on luma, in the usual form: an 11 x 11
// Gaussian window (sigma 1.5), K1 = 0.01, K2 = 0.03, dynamic range 255, averaged over every
// window position that lies wholly inside the picture. Luma is Y = 0.299 R + 0.587 G + 0.114 B
// computed in floating point (no rounding to 8 bits), the same weights a JPEG encoder uses.
#include "core/picture.h"
#include "core/rows_ready.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace vistrel {

// The side of the window and its standard deviation.
inline constexpr int kSsimWindow = 11;
inline constexpr double kSsimSigma = 1.5;

// The strips of window positions a measure left off with (SsimFollower::leaveOff), for
// finishing the figure later: the sum of each strip measured, for pictures of this size.
struct SsimProgress {
    int width = 0, height = 0;
    std::vector<double> stripSums;       // one per strip, in picture order
    std::vector<std::uint8_t> measured;  // 1 where stripSums holds the strip's sum
};

// The mean SSIM of a against b: 1 for identical pictures, lower the more their structure
// differs. A side shorter than the window uses a window of that side's length (the Gaussian's
// taps nearest its centre, weights renormalised to sum 1), so every picture gets a figure.
// Runs on up to `threads` threads (0: one per processor the process may use). Throws
// Error("Cannot compare bitmaps") when either picture is empty or the sizes differ, and
// Cancelled when cancel becomes true. To measure alongside a decode, see SsimFollower.
// With `from` (a measure of these two pictures left off), only the strips it lacks are measured;
// the figure is the same bit for bit. A `from` of another size counts for nothing.
double structuralSimilarity(const Picture& a, const Picture& b, int threads = 0,
                            const std::atomic<bool>* cancel = nullptr, const SsimProgress* from = nullptr);

// The same figure measured while b is still being written top to bottom by a decoder, shared
// between the decoder's own thread and any number of helper threads. The decoder's thread (the
// owner, which made this object) reports after each batch of rows how many rows of b are
// there, and measures at once each strip of window positions whose rows are all there, while
// those rows are still in the processor's cache; helpers take the next strip not yet taken and
// wait for its rows. Once b is complete the owner measures what is left and waits for the
// strips the helpers took. The figure equals structuralSimilarity(a, b) bit for bit, however
// the strips were shared out. Throws like structuralSimilarity.
class SsimFollower {
public:
    SsimFollower(const Picture& a, const Picture& b, const std::atomic<bool>* cancel = nullptr);
    ~SsimFollower();
    SsimFollower(const SsimFollower&) = delete;
    SsimFollower& operator=(const SsimFollower&) = delete;

    // How many of `available` helper threads are worth starting: none for small pictures, where
    // starting a thread costs more than it saves, and fewer than the strips.
    int usefulHelpers(int available) const;
    // Owner: measures the strips the first `rowsOfB` rows of b complete that no helper took.
    // Never waits.
    void advance(int rowsOfB);
    // Helper: measures strips as their rows arrive until every strip is taken; returns early when
    // rows.abandoned is set, the cancel flag is set or another thread failed. Never throws: a
    // failure is handed to finish().
    void help(const RowsReady& rows) noexcept;
    // Owner, once b is complete: measures the rest, waits for the helpers' strips and gives the
    // mean SSIM; rethrows a helper's failure.
    double finish();
    // True when every strip is measured (finish() then only adds them up).
    bool complete() const;
    // Owner, instead of finish(): tells the helpers to stop at once and gives what is measured.
    // Call it only once every helper has returned from help() after the stop, that is: call
    // stop(), wait for the helpers, then leaveOff().
    void stop();
    SsimProgress leaveOff() const;

private:
    struct State;
    State* state_;
};

} // namespace vistrel
