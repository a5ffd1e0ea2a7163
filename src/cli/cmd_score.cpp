// vistrel-cli score ORIGINAL DISTORTED [--json]: how DISTORTED looks beside ORIGINAL, as the
// perceptual score SSIMULACRA 2 (100 identical, 90 visually lossless, 30 low quality) and as
// the editor's SSIM. Both pictures are loaded as the editor loads them (kind by content, EXIF
// orientation applied) and converted to sRGB from their colour profiles, the space the score is
// defined in, so a copy saved with another profile is compared by how it looks.
#include "command.h"
#include "photo_options.h"

#include "core/error.h"
#include "core/ssim.h"
#include "core/ssimulacra2.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace vistrel::cli {

namespace {

class ScoreCommand : public Command {
public:
    void declare(CLI::App& app) override {
        app.add_option("ORIGINAL", original_, "the picture as it should look (any kind the program opens)")
            ->required();
        app.add_option("DISTORTED", distorted_, "the copy to judge, of the same size")->required();
        app.add_option("--threads", threads_,
                       "threads to measure on (0: every processor the process may use)")
            ->check(CLI::Range(0, 1024).description(""))
            ->type_name("N");
        app.add_flag("--json", json_, "one JSON object with the figures as numbers");
    }

    void run(FileArguments& files) override {
        LoadOptions options;
        options.toSrgb = true;
        const Picture original = load(files, original_, options);
        const Picture distorted = load(files, distorted_, options);
        if (original.width() != distorted.width() || original.height() != distorted.height())
            throw Error(QStringLiteral(
                            "%1 is %2 x %3 pixels and %4 is %5 x %6: only pictures of the same size can be "
                            "compared")
                            .arg(QFile::decodeName(original_.c_str()))
                            .arg(original.width())
                            .arg(original.height())
                            .arg(QFile::decodeName(distorted_.c_str()))
                            .arg(distorted.width())
                            .arg(distorted.height())
                            .toStdString());
        const double score = ssimulacra2(original, distorted, threads_);
        const double ssim = structuralSimilarity(original, distorted, threads_);
        if (json_) {
            QJsonObject object;
            object[QStringLiteral("width")] = original.width();
            object[QStringLiteral("height")] = original.height();
            object[QStringLiteral("ssimulacra2")] = score;
            object[QStringLiteral("ssim")] = ssim;
            printLine(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
            return;
        }
        // Fixed decimals and a '.' whatever the locale (QString::number is the C locale's).
        printLine(QStringLiteral("ssimulacra2: ") + QString::number(score, 'f', 2));
        printLine(QStringLiteral("ssim: ") + QString::number(ssim, 'f', 4));
    }

private:
    // The picture, or an Error that names the file when it cannot be decoded.
    static Picture load(FileArguments& files, const std::string& name, const LoadOptions& options) {
        const Bytes bytes = files.read(name);
        const QString shown = QFile::decodeName(name.c_str());
        try {
            return loadInputPhoto(bytes, shown, options).picture;
        } catch (const Error& error) {
            throw Error(QStringLiteral("%1: %2").arg(shown, QString::fromUtf8(error.what())).toStdString());
        }
    }

    std::string original_, distorted_;
    int threads_ = 0;
    bool json_ = false;
};

} // namespace

std::unique_ptr<Command> makeScoreCommand() {
    return std::make_unique<ScoreCommand>();
}

} // namespace vistrel::cli
