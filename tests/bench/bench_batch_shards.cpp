// Splitting one batch into 4 shards on one machine against one run with the same workers:
// "one_run_s" is `vistrel-cli batch -j J` over the corpus, "shards_s" four processes started at
// once, each `--shard K/4 -j J/4`, and "shards_to_one_run" the ratio (budget 1.1). The corpus
// is 32 photo-like JPEG files of 6 megapixels, fitted into 1280 x 1024; J is the processors this
// process may use, rounded down to a multiple of 4 (at least 4).
#include "core/processors.h"
#include "core/jpeg_codec.h"
#include "support/picture_makers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

using namespace vistrel;

struct Corpus {
    QTemporaryDir dir;
    QString in;
};

const Corpus& corpus() {
    static Corpus* made = [] {
        auto* c = new Corpus;
        c->in = c->dir.filePath(QStringLiteral("in"));
        QDir().mkpath(c->in);
        for (int i = 0; i < 32; ++i) {
            const Bytes jpeg = encodeJpeg(test::makePhotoLikePicture(3000, 2000, std::uint32_t(i + 1)), {90, false});
            QFile file(c->in + QStringLiteral("/p%1.jpg").arg(i));
            if (file.open(QIODevice::WriteOnly))
                file.write(reinterpret_cast<const char*>(jpeg.data()), qint64(jpeg.size()));
        }
        return c;
    }();
    return *made;
}

int totalJobs() {
    return std::max(4, usableProcessors() / 4 * 4);
}

pid_t start(std::vector<std::string> arguments) {
    std::vector<char*> argv{const_cast<char*>(VISTREL_CLI)};
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    posix_spawn(&pid, VISTREL_CLI, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

std::vector<std::string> job(const QString& out, int jobs) {
    return {"batch", "--overwrite", "--resize", "fit", "-j", std::to_string(jobs), "--out", out.toStdString(),
            "--dirs", corpus().in.toStdString()};
}

double oneRunSeconds = 0;
int failedRuns = 0; // processes that did not exit 0: the figures then mean nothing

void wait(pid_t pid) {
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        ++failedRuns;
}

void BM_OneRun(benchmark::State& state) {
    const QString out = corpus().dir.filePath(QStringLiteral("one"));
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        wait(start(job(out, totalJobs())));
        oneRunSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    state.counters["one_run_s"] = oneRunSeconds;
    state.counters["jobs"] = totalJobs();
}

void BM_FourShards(benchmark::State& state) {
    const QString out = corpus().dir.filePath(QStringLiteral("shards"));
    double seconds = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        std::vector<pid_t> shards;
        for (int k = 1; k <= 4; ++k) {
            std::vector<std::string> arguments = job(out, totalJobs() / 4);
            arguments.insert(arguments.begin() + 1, {"--shard", std::to_string(k) + "/4"});
            shards.push_back(start(arguments));
        }
        for (pid_t pid : shards)
            wait(pid);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    state.counters["shards_s"] = seconds;
    if (oneRunSeconds > 0)
        state.counters["shards_to_one_run"] = seconds / oneRunSeconds;
    state.counters["failed_runs"] = failedRuns;
}

BENCHMARK(BM_OneRun)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_FourShards)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace
