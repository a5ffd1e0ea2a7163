// The folder search against `find` over the same tree, in one run: "search_s" is
// batch::searchFolders (one walk, sorted, duplicates dropped), "find_s" `find ROOT -type f`
// read to its end, "search_to_find" their ratio (budget 3), and "dry_run_to_find" the ratio of
// a whole `vistrel-cli batch --dirs --dry-run` (search, outputs named and looked up, printed) to
// find. Trees of 100,000 and 500,000 empty files, 100 a folder in folders two levels deep, of
// which four fifths are pictures by name. Run twice to see the ratio hold as the tree grows
// five times (linear).
#include "batch/file_search.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace vistrel;

struct Tree {
    QTemporaryDir dir;
    std::string root;
};

const Tree& tree(int files) {
    static std::map<int, std::unique_ptr<Tree>> made;
    std::unique_ptr<Tree>& slot = made[files];
    if (!slot) {
        slot = std::make_unique<Tree>();
        slot->root = QFile::encodeName(slot->dir.path()).toStdString();
        const char* endings[] = {".jpg", ".JPG", ".png", ".jpeg", ".txt"};
        for (int i = 0; i < files; ++i) {
            const int folder = i / 100;
            const std::string outer = slot->root + "/g" + std::to_string(folder / 50);
            const std::string inner = outer + "/f" + std::to_string(folder);
            if (i % 100 == 0) {
                ::mkdir(outer.c_str(), 0700);
                ::mkdir(inner.c_str(), 0700);
            }
            const std::string name = inner + "/IMG_" + std::to_string(i) + endings[i % 5];
            const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            if (fd >= 0)
                ::close(fd);
        }
    }
    return *slot;
}

double secondsOf(const std::function<void()>& work) {
    const auto begin = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

// A command's whole output read and dropped.
void drain(const std::string& command) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return;
    char buffer[1 << 16];
    while (std::fread(buffer, 1, sizeof buffer, pipe) > 0) {
    }
    ::pclose(pipe);
}

void BM_SearchAgainstFind(benchmark::State& state) {
    const Tree& t = tree(int(state.range(0)));
    const QString root = QFile::decodeName(t.root.c_str());
    const QString out = QDir(root).filePath(QStringLiteral("../") + QFileInfo(root).fileName() + QStringLiteral("-out"));
    double search = 0, find = 0, dryRun = 0;
    qsizetype found = 0;
    for (auto _ : state) {
        find += secondsOf([&] { drain("find '" + t.root + "' -type f"); });
        search += secondsOf([&] { found = batch::searchFolders({root}).size(); });
        dryRun += secondsOf([&] {
            drain(std::string(VISTREL_CLI) + " batch --dirs --dry-run --out '" + QFile::encodeName(out).toStdString() +
                  "' '" + t.root + "' 2>&1");
        });
    }
    const double runs = double(state.iterations());
    state.counters["files"] = double(state.range(0));
    state.counters["found"] = double(found);
    state.counters["search_s"] = search / runs;
    state.counters["find_s"] = find / runs;
    state.counters["search_to_find"] = search / find;
    state.counters["dry_run_to_find"] = dryRun / find;
}

BENCHMARK(BM_SearchAgainstFind)->Arg(100000)->Arg(500000)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
