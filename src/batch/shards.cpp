/*
 * Divides a collection among runs that do not talk to each other: each run hashes a file's path
 * and takes the file when the remainder by the shard count is its own. The shard comes from a
 * "K/N" text or from a job engine's variables, and is counted from 1 in both cases. The runs must
 * agree on the count and on the paths below the search root, or files are done twice or not at
 * all.
 */
#include "batch/shards.h"

#include "batch/file_names.h"
#include "core/error.h"

#include <QDir>

#include <charconv>
#include <cstring>
#include <string>

namespace vistrel::batch {

std::uint64_t stableHash(const QByteArray& bytes) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : bytes) {
        // Where char is signed, a byte above 127 would widen to a negative value without the cast,
        // and machines would disagree on the hash.
        hash ^= std::uint8_t(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}

bool inShard(const QString& path, const QString& searchRoot, const Shard& shard) {
    QString key = QDir::fromNativeSeparators(path);
    QString root = QDir::fromNativeSeparators(searchRoot);
    while (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    // Leaves "a/b.jpg" of "/photos/a/b.jpg", so the collection may be mounted elsewhere on each
    // machine. The added slash keeps "/photos" from matching "/photos2/x". searchRoot is tested
    // because the root "/" has been chopped to nothing by now.
    if (!searchRoot.isEmpty() && key.startsWith(root + QLatin1Char('/')))
        key.remove(0, root.size() + 1);
    return int(stableHash(bytesOfName(key)) % std::uint64_t(shard.count)) == shard.index - 1;
}

namespace {

// Null stands for an unset variable. The whole text must be the number: "3x", " 3", "+3" and
// values beyond long long give nothing.
std::optional<long long> wholeNumber(const char* text) {
    if (!text || !*text)
        return std::nullopt;
    long long value = 0;
    const char* end = text + std::strlen(text);
    const auto [at, error] = std::from_chars(text, end, value);
    if (error != std::errc() || at != end)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<Shard> parseShard(const std::string& text) {
    const std::size_t slash = text.find('/');
    if (slash == std::string::npos)
        return std::nullopt;
    const auto index = wholeNumber(text.substr(0, slash).c_str());
    const auto count = wholeNumber(text.substr(slash + 1).c_str());
    if (!index || !count || *count < 1 || *count > 1000000 || *index < 1 || *index > *count)
        return std::nullopt;
    return Shard{int(*index), int(*count)};
}

// The first variable that holds a whole number decides; one with other text counts as unset.
Shard shardFromEnvironment(int shards, const std::function<const char*(const char*)>& getenv) {
    if (const auto index = wholeNumber(getenv("JOB_COMPLETION_INDEX"))) {
        if (shards < 1)
            throw Error("JOB_COMPLETION_INDEX is set: give the number of completions with --shards N");
        if (*index < 0 || *index >= shards)
            throw Error("JOB_COMPLETION_INDEX is outside 0 to --shards - 1");
        return Shard{int(*index) + 1, shards};
    }
    if (const auto task = wholeNumber(getenv("SLURM_ARRAY_TASK_ID"))) {
        const auto minimum = wholeNumber(getenv("SLURM_ARRAY_TASK_MIN"));
        const auto count = wholeNumber(getenv("SLURM_ARRAY_TASK_COUNT"));
        if (!minimum || !count || *count < 1)
            throw Error("SLURM_ARRAY_TASK_ID is set without SLURM_ARRAY_TASK_MIN and SLURM_ARRAY_TASK_COUNT");
        // A task run again alone (sbatch --array=5) is an array of one: it would take the whole
        // collection as its part. A count given on the command line must be the array's.
        if (shards > 0 && *count != shards)
            throw Error("--shards " + std::to_string(shards) + " does not match the job engine's count "
                        "SLURM_ARRAY_TASK_COUNT=" + std::to_string(*count) +
                        "; to run one part again alone, give it as --shard K/N");
        // Arrays with steps ("0-30:10") are counted by position, not by value.
        const auto step = wholeNumber(getenv("SLURM_ARRAY_TASK_STEP"));
        const long long stride = step && *step > 0 ? *step : 1;
        // In "0-30:10" task 20 is at position 20 / 10 = 2 and becomes shard 3 of 4.
        const long long position = (*task - *minimum) / stride;
        if (position < 0 || position >= *count)
            throw Error("SLURM_ARRAY_TASK_ID is outside the array; use a contiguous array (--array=0-N)");
        return Shard{int(position) + 1, int(*count)};
    }
    if (const auto sequence = wholeNumber(getenv("PARALLEL_SEQ"))) {
        if (shards < 1)
            throw Error("PARALLEL_SEQ is set: give the number of parts with --shards N");
        if (*sequence < 1)
            throw Error("PARALLEL_SEQ must be at least 1");
        // Sequence numbers past the count wrap round: with 4 parts, 6 gives 5 % 4 + 1 = 2.
        return Shard{int((*sequence - 1) % shards) + 1, shards};
    }
    throw Error("--shard auto found no job engine's variables (JOB_COMPLETION_INDEX, SLURM_ARRAY_TASK_ID, "
                "PARALLEL_SEQ)");
}

} // namespace vistrel::batch
