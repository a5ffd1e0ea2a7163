/*
 * Checks the cache of probe results by storing entries under a key and a quality and looking them
 * up again. The key is built from a picture version and probe parameters. Each test starts with a
 * cache of its own, so the order of calls matters only within a test: stores merge, age or push
 * out what earlier stores left.
 */
#include "editor/probe_cache.h"

#include <gtest/gtest.h>

namespace vistrel {
namespace {

SharedBytes fileOf(std::uint8_t byte) {
    return std::make_shared<const Bytes>(Bytes{byte});
}

// Whatever is not set here keeps its default, so a test can change one field and blame a missed
// lookup on it alone.
ProbeParams jpeg(bool progressive, ChromaSubsampling subsampling = ChromaSubsampling::S420) {
    ProbeParams params;
    params.encoding = JpegEncoding(progressive, false, subsampling);
    return params;
}

TEST(ProbeCache, EntriesBelongToOnePictureVersionAndOneEncoding) {
    ProbeCache cache;
    const ProbeCacheKey key = cacheKeyOf(1, jpeg(true));
    cache.store(key, 54, CachedProbe{1000, QStringLiteral("difference"), 0.97, std::nullopt, fileOf(1)});
    ASSERT_NE(cache.find(key, 54), nullptr);
    EXPECT_EQ(cache.find(key, 54)->bytes, 1000);
    // The quality must match exactly: a neighbouring one is a miss, not an approximation.
    EXPECT_EQ(cache.find(key, 55), nullptr);

    // Another version, encoding, subsampling or metadata rule is another output.
    ProbeParams keep = jpeg(true);
    keep.keep = MetaKeep::None;
    for (const ProbeCacheKey& other :
         {cacheKeyOf(2, jpeg(true)), cacheKeyOf(1, jpeg(false)),
          cacheKeyOf(1, jpeg(true, ChromaSubsampling::S444)), cacheKeyOf(1, keep)})
        EXPECT_EQ(cache.find(other, 54), nullptr);
    // The JPEG encoder's settings do not change a WebP file.
    ProbeParams webp = jpeg(true);
    webp.format = EncodeFormat::Webp;
    ProbeParams webpBaseline = jpeg(false);
    webpBaseline.format = EncodeFormat::Webp;
    // Stored under progressive settings and looked up under baseline ones, so it is found only if
    // both give the same key.
    cache.store(cacheKeyOf(1, webp), 54, CachedProbe{700, std::nullopt, std::nullopt, std::nullopt, {}});
    ASSERT_NE(cache.find(cacheKeyOf(1, webpBaseline), 54), nullptr);

    cache.dropOlderThan(2);
    EXPECT_EQ(cache.find(key, 54), nullptr);
}

TEST(ProbeCache, LaterFindingsAddToAnEntryWithoutLosingWhatWasKnown) {
    ProbeCache cache;
    const ProbeCacheKey key = cacheKeyOf(3, jpeg(true));
    // The graph knows the size and SSIM; the probe adds the difference and the file; the score
    // comes last.
    cache.store(key, 40, CachedProbe{5000, std::nullopt, 0.9, std::nullopt, {}});
    // Zero bytes, nullopt and a null file stand for "not known" and must leave the stored value
    // alone: the size stays 5000.
    cache.store(key, 40, CachedProbe{0, QStringLiteral("d"), std::nullopt, std::nullopt, fileOf(7)});
    cache.store(key, 40, CachedProbe{0, std::nullopt, std::nullopt, 81.5, {}});
    const CachedProbe* found = cache.find(key, 40);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->bytes, 5000);
    // An empty optional never equals a plain value, so a lost figure fails the check without being
    // dereferenced.
    EXPECT_EQ(found->ssim, 0.9);
    EXPECT_EQ(found->differenceText, QStringLiteral("d"));
    EXPECT_EQ(found->score, 81.5);
    ASSERT_TRUE(found->file);
    EXPECT_EQ(found->file->front(), 7);
}

TEST(ProbeCache, KeepsTheFilesOfTheLastFewProbesOnly) {
    ProbeCache cache;
    const ProbeCacheKey key = cacheKeyOf(1, jpeg(true));
    // Two more than fit, so the files of qualities 0 and 1 are already gone after the loop.
    const int count = ProbeCache::kFilesKept + 2;
    for (int quality = 0; quality < count; ++quality)
        cache.store(key, quality,
                    CachedProbe{100 + quality, std::nullopt, std::nullopt, std::nullopt,
                                fileOf(std::uint8_t(quality))});
    // Storing a kept one again makes it the newest.
    cache.store(key, 2, CachedProbe{0, std::nullopt, std::nullopt, std::nullopt, fileOf(2)});
    // One more file pushes out the oldest, now that of 3; had 2 not been stored again, its file
    // would go instead.
    cache.store(key, count, CachedProbe{100 + count, std::nullopt, std::nullopt, std::nullopt, fileOf(9)});
    int files = 0;
    for (int quality = 0; quality <= count; ++quality) {
        const CachedProbe* found = cache.find(key, quality);
        ASSERT_NE(found, nullptr) << quality; // the figures stay
        // For quality 2 this also shows that storing it again with zero bytes kept its 102.
        EXPECT_EQ(found->bytes, 100 + quality);
        files += found->file ? 1 : 0;
    }
    EXPECT_EQ(files, ProbeCache::kFilesKept);
    EXPECT_TRUE(cache.find(key, 2)->file);
    EXPECT_TRUE(cache.find(key, count)->file);
    EXPECT_FALSE(cache.find(key, 0)->file);
}

TEST(ProbeCache, RemembersAFewEncodingsAtOnce) {
    ProbeCache cache;
    // Gives distinct settings for n from 0 to 11 only: 12 would repeat 8, so the loops below need
    // kKeysKept under 12.
    const auto keyOf = [](int n) {
        ProbeParams params = jpeg(true);
        params.keep = MetaKeep(n % 4);
        params.encoding.optimize = n >= 4;
        params.encoding.progressive = n >= 8;
        return cacheKeyOf(1, params);
    };
    // The bound is inclusive, which stores one key more than the cache keeps.
    for (int n = 0; n <= ProbeCache::kKeysKept; ++n)
        cache.store(keyOf(n), 50, CachedProbe{1000, std::nullopt, std::nullopt, std::nullopt, fileOf(1)});
    EXPECT_EQ(cache.find(keyOf(0), 50), nullptr); // the least recently used went
    for (int n = 1; n <= ProbeCache::kKeysKept; ++n)
        EXPECT_NE(cache.find(keyOf(n), 50), nullptr) << n;
}

} // namespace
} // namespace vistrel
