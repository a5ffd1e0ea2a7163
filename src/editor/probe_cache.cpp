/*
 * Keeps two lists in step: sets_ holds the figures by key and quality, and files_ records, oldest
 * first, which entries still carry an output file. A store moves or adds its set at the back and
 * evicts from the front of either list when a limit is passed. Losing a file to the file limit
 * leaves the entry's figures in place, while losing a set takes its files along.
 */
#include "editor/probe_cache.h"

#include <algorithm>

namespace vistrel {

// Keys of a format other than Jpeg that differ only in encoding are equal, so they share one set.
bool ProbeCacheKey::operator==(const ProbeCacheKey& other) const {
    return pictureVersion == other.pictureVersion && format == other.format && keep == other.keep &&
           (format != EncodeFormat::Jpeg || encoding == other.encoding);
}

ProbeCacheKey cacheKeyOf(std::uint64_t pictureVersion, const ProbeParams& params) {
    return {pictureVersion, params.format, params.encoding, params.keep};
}

// The pointer leads into the cache, so a later store, dropOlderThan or clear may end its life. A
// lookup does not count as a use for the eviction order.
const CachedProbe* ProbeCache::find(const ProbeCacheKey& key, int quality) const {
    for (const Set& set : sets_)
        if (set.key == key) {
            const auto found = set.byQuality.find(quality);
            return found == set.byQuality.end() ? nullptr : &found->second;
        }
    return nullptr;
}

ProbeCache::Set* ProbeCache::setOf(const ProbeCacheKey& key) {
    const auto found =
        std::find_if(sets_.begin(), sets_.end(), [&](const Set& set) { return set.key == key; });
    if (found != sets_.end()) {
        std::rotate(found, found + 1, sets_.end());
        return &sets_.back();
    }
    if (int(sets_.size()) >= kKeysKept) {
        const ProbeCacheKey gone = sets_.front().key;
        // Entries left behind here would count towards kFilesKept with no file to show for it.
        std::erase_if(files_, [&](const auto& file) { return file.first == gone; });
        sets_.erase(sets_.begin());
    }
    sets_.push_back({key, {}});
    return &sets_.back();
}

void ProbeCache::store(const ProbeCacheKey& key, int quality, const CachedProbe& found) {
    CachedProbe& entry = setOf(key)->byQuality[quality];
    if (found.bytes > 0)
        entry.bytes = found.bytes;
    if (found.differenceText)
        entry.differenceText = found.differenceText;
    if (found.ssim)
        entry.ssim = found.ssim;
    if (found.score)
        entry.score = found.score;
    if (!found.file)
        return;
    entry.file = found.file;
    // A file stored again for the same key and quality moves to the back instead of counting
    // twice.
    std::erase_if(files_, [&](const auto& file) { return file.first == key && file.second == quality; });
    files_.emplace_back(key, quality);
    while (int(files_.size()) > kFilesKept) {
        const auto [oldKey, oldQuality] = files_.front();
        files_.pop_front();
        for (Set& set : sets_)
            if (set.key == oldKey)
                if (const auto old = set.byQuality.find(oldQuality); old != set.byQuality.end())
                    old->second.file.reset();
    }
}

void ProbeCache::dropOlderThan(std::uint64_t version) {
    std::erase_if(files_, [&](const auto& file) { return file.first.pictureVersion < version; });
    std::erase_if(sets_, [&](const Set& set) { return set.key.pictureVersion < version; });
}

void ProbeCache::clear() {
    sets_.clear();
    files_.clear();
}

} // namespace vistrel
