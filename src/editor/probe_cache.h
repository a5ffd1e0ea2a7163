#pragma once
// What earlier probes of one picture found, by quality: going back to a quality shows its
// readouts at once, and the probe then decodes a kept file instead of encoding again. Entries
// belong to one picture version and one set of encoder settings; the compression graph's
// results fill in sizes and SSIMs too.
#include "editor/editor_types.h"

#include <QString>

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <vector>

namespace vistrel {

// The picture version and everything beside the quality that changes the output file.
struct ProbeCacheKey {
    std::uint64_t pictureVersion = 0;
    EncodeFormat format = EncodeFormat::Jpeg;
    JpegEncoding encoding = true; // only the JPEG output reads it
    MetaKeep keep = MetaKeep::All;

    bool operator==(const ProbeCacheKey& other) const;
};

ProbeCacheKey cacheKeyOf(std::uint64_t pictureVersion, const ProbeParams& params);

struct CachedProbe {
    qint64 bytes = 0;                      // the output file's size, as Save writes it
    std::optional<QString> differenceText; // the difference readout, once a probe made it
    std::optional<double> ssim;            // of the output against the input view
    std::optional<double> score;           // the perceptual score, once one is measured
    SharedBytes file;                      // the output file itself, for the last few probes
};

class ProbeCache {
public:
    // Files kept at once (the rest keep their figures only), and key sets remembered.
    static constexpr int kFilesKept = 4;
    static constexpr int kKeysKept = 6;

    const CachedProbe* find(const ProbeCacheKey& key, int quality) const;

    // Adds what `found` knows to the entry: fields it leaves unset keep what was there. A file
    // given becomes the newest kept one.
    void store(const ProbeCacheKey& key, int quality, const CachedProbe& found);

    // Forgets everything of older picture versions than `version`.
    void dropOlderThan(std::uint64_t version);

    void clear();

private:
    struct Set {
        ProbeCacheKey key;
        std::map<int, CachedProbe> byQuality;
    };
    Set* setOf(const ProbeCacheKey& key);

    std::vector<Set> sets_;                           // most recently used last
    std::deque<std::pair<ProbeCacheKey, int>> files_; // the entries holding a file, oldest first
};

} // namespace vistrel
