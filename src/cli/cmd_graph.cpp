// vistrel-cli graph IN [--threads N]: the compression graph of a picture: one baseline encode
// per quality from 0 to 100, printed as the sorted result lines "qqq|kb".
#include "command.h"
#include "photo_options.h"

#include "core/picture_file.h"

#include <QFile>
#include "graph/graph_engine.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QEventLoop>

namespace vistrel::cli {

namespace {

// Needs declare() before run(), because run() asks threadsOption_ whether --threads was given and
// that pointer is null until then.
class GraphCommand : public Command {
public:
    void declare(CLI::App& app) override {
        app.add_option("IN", input_, "picture to measure: JPEG, BMP, PNG, WebP, AVIF, HEIF, JPEG XL, TIFF or GIF, recognised by content")->required();
        threadsOption_ =
            app.add_option("--threads", threads_, "encodes at a time (default: the processor count)")->type_name("N");
        app.add_flag("--json", json_, "one JSON object: the points as numbers");
    }

    void run(FileArguments& files) override {
        int threads = graph::processorCount();
        // The count tells an absent option from a given one, so the text is parsed only when
        // present. 1 and 256 pass; 0 and 257 are refused before the picture is read.
        if (threadsOption_->count() > 0) {
            threads = parseInt(threads_, "threads");
            if (threads < 1 || threads > 256)
                throw UsageError("threads must be from 1 to 256");
        }
        LoadedPhoto loaded = loadInputPhoto(files.read(input_), QFile::decodeName(input_.c_str()));
        // The sizes are those of the JPEG files probe and batch write, metadata kept.
        const qint64 extraBytes = jpegMetadataBytes(
            metadataForOutput(loaded.metadata, MetaKeep::All, loaded.picture.width(), loaded.picture.height()));
        // Moves the pixels out instead of copying them, so the width and height passed to
        // metadataForOutput must be read before this line.
        auto picture = std::make_shared<const Picture>(std::move(loaded.picture));

        // The workers report through queued calls, which need an event loop on this thread.
        int argc = 1;
        // QCoreApplication keeps references to argc and argv, so these locals are declared before
        // it and outlive it. The name is a writable array because argv takes char*, not const
        // char*.
        char name[] = "vistrel-cli";
        char* argv[] = {name, nullptr};
        QCoreApplication application(argc, argv);
        graph::Calculation calculation;
        QEventLoop loop;
        QStringList failures;
        QObject::connect(&calculation, &graph::Calculation::encodeFailed, &loop,
                         [&failures](int quality, const QString& message) {
                             failures << QStringLiteral("quality %1: %2").arg(quality).arg(message);
                         });
        // Connected before start() so that an early finish is not missed. A quit() sent before
        // exec() has no effect, hence the running() test below: entering the loop after the end
        // would wait forever.
        QObject::connect(&calculation, &graph::Calculation::finished, &loop, &QEventLoop::quit);
        calculation.start(picture, threads, JpegEncoding(false), extraBytes);
        if (calculation.running())
            loop.exec();
        if (json_) {
            // {"points":[{"quality":0,"kb":12},...]} from the lines "qqq|kb".
            QJsonArray points;
            for (const QString& line : calculation.lines()) {
                // For "074|120" bar is 3: the left part "074" reads as 74 in base ten, and the
                // text from index 4 gives 120.
                const qsizetype bar = line.indexOf(QLatin1Char('|'));
                QJsonObject point;
                point[QStringLiteral("quality")] = line.left(bar).toInt();
                point[QStringLiteral("kb")] = line.mid(bar + 1).toLongLong();
                points.append(point);
            }
            QJsonObject object;
            object[QStringLiteral("points")] = points;
            printLine(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
        } else {
            for (const QString& line : calculation.lines())
                printLine(line);
        }
        // Thrown only after printing, so the lines that were obtained still reach the user along
        // with one message line per failed quality.
        if (!failures.isEmpty())
            throw Error(failures.join(QLatin1Char('\n')).toStdString());
    }

private:
    std::string input_, threads_;
    bool json_ = false;
    CLI::Option* threadsOption_ = nullptr;
};

} // namespace

std::unique_ptr<Command> makeGraphCommand() {
    return std::make_unique<GraphCommand>();
}

} // namespace vistrel::cli
