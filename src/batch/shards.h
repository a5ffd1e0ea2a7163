#pragma once
// Splitting one batch over many processes or machines, as the job engines that run such work
// start it: every process takes the files of its own part of the list, K of N, and together the
// N parts are the whole list with each file once. A file's part follows from a stable hash of
// its path below the searched root, so the parts do not depend on the machine, the order of the
// list, or on other files: adding files to a collection moves none of the old ones.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace vistrel::batch {

struct Shard {
    int index = 1; // 1..count
    int count = 1;
    bool operator==(const Shard&) const = default;
};

// 64-bit FNV-1a of the bytes: the same on every machine and in every build.
std::uint64_t stableHash(const QByteArray& bytes);

// Whether the file belongs to the shard: its path below the root (the whole path without a
// root) hashed, modulo the count, is index - 1.
bool inShard(const QString& path, const QString& searchRoot, const Shard& shard);

// "K/N" with 1 <= K <= N; nothing for anything else.
std::optional<Shard> parseShard(const std::string& text);

// The shard a job engine gives the process through its environment (getenv stands for the
// process's environment), with `shards` the count given on the command line (0: none given):
//   Kubernetes Indexed Job: JOB_COMPLETION_INDEX (from 0), count from `shards`;
//   Slurm job array: SLURM_ARRAY_TASK_ID counted from SLURM_ARRAY_TASK_MIN, SLURM_ARRAY_TASK_COUNT;
//   GNU parallel: PARALLEL_SEQ (from 1, taken modulo the count), count from `shards`.
// Throws Error with what is missing when no engine's variables (or no count) are found, and when
// `shards` is given but differs from the count the engine tells (Slurm).
Shard shardFromEnvironment(int shards, const std::function<const char*(const char*)>& getenv);

} // namespace vistrel::batch
