// vistrel-cli as whole processes, timed side by side with what it is measured against:
//   BM_ProbeCli1MP:  `vistrel-cli probe` of a 1-megapixel JPEG against bench_cli_reference, one
//                    plain libjpeg process doing the same read, decode, encode (float DCT,
//                    progressive), decode and difference. Budget: ratio at most 1.2.
//   BM_DecodeCli24MP: `vistrel-cli decode` of a 24-megapixel JPEG to BMP against
//                    `djpeg -bmp`. Budget: ratio at most 1.2.
//   BM_VersionCli:   `vistrel-cli --version` against `djpeg -bmp` of a 100 x 100 JPEG, the
//                    start-up of the program alone. Budget: ratio at most 1.5.
//   BM_ProbeCliSmall, BM_DecodeCliSmall: `vistrel-cli probe` and `decode` of that file against
//                    the same djpeg run: start-up and engine loading on a small file.
// Each iteration runs both programs once, alternating which goes first, so both see the same
// machine state; "ratio" is the sum of vistrel-cli's times over the sum of the other's. The
// iteration time reported is vistrel-cli's own. Pictures are made in a temporary folder first.
#include "core/jpeg_codec.h"
#include "core/picture_file.h"
#include "support/picture_makers.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using namespace vistrel;
using Clock = std::chrono::steady_clock;

struct Files {
    QTemporaryDir dir;
    std::string small, onePixelMp, twentyFourMp, log;
    std::string path(const char* name) const { return dir.filePath(QString::fromLatin1(name)).toStdString(); }

    Files() {
        writeFileAtomically(QString::fromStdString(small = path("photo-100.jpg")),
                            encodeJpeg(test::makePhotoLikePicture(100, 100, 3), {90, false}));
        writeFileAtomically(QString::fromStdString(onePixelMp = path("photo-1mp.jpg")),
                            encodeJpeg(test::makePhotoLikePicture(1000, 1000, 3), {90, false}));
        writeFileAtomically(QString::fromStdString(twentyFourMp = path("photo-24mp.jpg")),
                            encodeJpeg(test::makePhotoLikePicture(6000, 4000, 3), {90, false}));
        log = path("stdout.txt");
    }
};

const Files& files() {
    static const Files made;
    return made;
}

// Runs the program to its end with stdout and stderr in a log file; the seconds it took, or a
// negative value when it failed.
double runSeconds(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const std::string& argument : command)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, files().log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const auto start = Clock::now();
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

void compare(benchmark::State& state, const std::vector<std::string>& ours,
             const std::vector<std::string>& theirs) {
    double oursTotal = 0, theirsTotal = 0;
    bool oursFirst = true;
    for (auto _ : state) {
        double a = 0, b = 0;
        if (oursFirst) {
            a = runSeconds(ours);
            b = runSeconds(theirs);
        } else {
            b = runSeconds(theirs);
            a = runSeconds(ours);
        }
        oursFirst = !oursFirst;
        if (a < 0 || b < 0) {
            state.SkipWithError(a < 0 ? "vistrel-cli failed" : "the reference program failed");
            return;
        }
        state.SetIterationTime(a);
        oursTotal += a;
        theirsTotal += b;
    }
    const double n = double(state.iterations());
    state.counters["ours_ms"] = oursTotal / n * 1000;
    state.counters["reference_ms"] = theirsTotal / n * 1000;
    state.counters["ratio"] = oursTotal / theirsTotal;
}

void BM_ProbeCli1MP(benchmark::State& state) {
    compare(state, {VISTREL_CLI, "probe", files().onePixelMp}, {VISTREL_CLI_REFERENCE, files().onePixelMp});
}
BENCHMARK(BM_ProbeCli1MP)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_DecodeCli24MP(benchmark::State& state) {
    if (std::string(VISTREL_DJPEG).empty() || ::access(VISTREL_DJPEG, X_OK) != 0) {
        state.SkipWithError("djpeg not found (package libjpeg-turbo-progs)");
        return;
    }
    compare(state, {VISTREL_CLI, "decode", files().twentyFourMp, files().path("cli.bmp")},
            {VISTREL_DJPEG, "-bmp", "-outfile", files().path("djpeg.bmp"), files().twentyFourMp});
}
BENCHMARK(BM_DecodeCli24MP)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

bool haveDjpeg(benchmark::State& state) {
    if (std::string(VISTREL_DJPEG).empty() || ::access(VISTREL_DJPEG, X_OK) != 0) {
        state.SkipWithError("djpeg not found (package libjpeg-turbo-progs)");
        return false;
    }
    return true;
}

std::vector<std::string> djpegSmall() {
    return {VISTREL_DJPEG, "-bmp", "-outfile", files().path("djpeg-small.bmp"), files().small};
}

void BM_VersionCli(benchmark::State& state) {
    if (haveDjpeg(state))
        compare(state, {VISTREL_CLI, "--version"}, djpegSmall());
}
BENCHMARK(BM_VersionCli)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_ProbeCliSmall(benchmark::State& state) {
    if (haveDjpeg(state))
        compare(state, {VISTREL_CLI, "probe", files().small}, djpegSmall());
}
BENCHMARK(BM_ProbeCliSmall)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_DecodeCliSmall(benchmark::State& state) {
    if (haveDjpeg(state))
        compare(state, {VISTREL_CLI, "decode", files().small, files().path("cli-small.bmp")}, djpegSmall());
}
BENCHMARK(BM_DecodeCliSmall)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

} // namespace
