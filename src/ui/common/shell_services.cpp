#include "shell_services.h"
#include "core/format_registry.h"

#include "core/program_texts.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

namespace vistrel::shell {

namespace {

bool openWithDesktop(const QUrl& url) {
    // The desktop services need a running QGuiApplication; without one there is nobody to ask.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    return QDesktopServices::openUrl(url);
}

OpenHandler& openHandler() {
    static OpenHandler handler;
    return handler;
}

// The scheme of "scheme:rest", lower case, or an empty text when the target has none.
QString schemeOf(const QString& target) {
    static const QRegularExpression pattern(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
    const QRegularExpressionMatch match = pattern.match(target);
    return match.hasMatch() ? match.captured(1).toLower() : QString();
}

QUrl webUrl(const QString& address, const QString& scheme) {
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid())
        return {};
    if (scheme != u"mailto" && url.host().isEmpty())
        return {};
    return url;
}

// Escapes for a value of type string in a desktop entry: backslash, and the control
// characters that would otherwise end or bend the line.
QString escapeEntryValue(const QString& value) {
    QString result;
    result.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'\\':
            result += QStringLiteral("\\\\");
            break;
        case u'\n':
            result += QStringLiteral("\\n");
            break;
        case u'\r':
            result += QStringLiteral("\\r");
            break;
        case u'\t':
            result += QStringLiteral("\\t");
            break;
        default:
            result += c;
        }
    }
    return result;
}

// One argument of an Exec line: always inside double quotes, with '"', '`', '$' and '\'
// preceded by a backslash, and '%' doubled so it is not taken for a field code. The result
// still needs the string-value escaping of escapeEntryValue (which doubles those backslashes).
QString quoteExecArgument(const QString& argument) {
    QString result = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            result += u'\\';
        else if (c == u'%')
            result += u'%';
        result += c;
    }
    result += u'"';
    return result;
}

} // namespace

QUrl urlForTarget(const QString& target) {
    if (target.isEmpty())
        return {};
    const QString scheme = schemeOf(target);
    if (scheme == u"http" || scheme == u"https" || scheme == u"mailto")
        return webUrl(target, scheme);
    const QFileInfo info(target);
    if (!info.exists())
        return {};
    return QUrl::fromLocalFile(info.absoluteFilePath());
}

void openTarget(const QString& target) {
    const QUrl url = urlForTarget(target);
    if (!url.isValid())
        return;
    if (openHandler())
        openHandler()(url);
    else
        openWithDesktop(url);
}

void setOpenHandlerForTests(OpenHandler handler) {
    openHandler() = std::move(handler);
}

QString sendToFolder() {
    // cleanPath also drops the trailing separator (and a doubled one from a variable that
    // ends with '/').
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    return folder.isEmpty() ? folder : QDir::toNativeSeparators(QDir::cleanPath(folder));
}

QString sendToFileName() { return QLatin1String(texts::kSendToDesktopId) + QStringLiteral(".desktop"); }

bool packagedEntryInstalled() {
    const QString user = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    const QString name = QLatin1String(texts::kDesktopId) + QStringLiteral(".desktop");
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation))
        if (QDir::cleanPath(folder) != QDir::cleanPath(user) && QFileInfo(QDir(folder).filePath(name)).isFile())
            return true;
    return false;
}

QString sendToEntryPath(const QString& folder, const QString&) { return folder + u'/' + sendToFileName(); }

QString sendToEntryText(const QString& name, const QString& programPath, const QString& workingFolder) {
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Version=1.0\n");
    text += QStringLiteral("Name=") + escapeEntryValue(name) + u'\n';
    text +=
        QStringLiteral("Exec=") + escapeEntryValue(quoteExecArgument(programPath)) + QStringLiteral(" %F\n");
    text += QStringLiteral("Path=") + escapeEntryValue(workingFolder) + u'\n';
    text += QStringLiteral("Icon=") + QLatin1String(texts::kDesktopId) + u'\n';
    text += QStringLiteral("MimeType=") + QString::fromStdString(pictureMimeTypes()) + u'\n';
    text += QStringLiteral("NoDisplay=false\n"
                           "Terminal=false\n");
    return text;
}

void writeSendToEntry(const QString& folder, const QString& name, const QString& programPath,
                      const QString& workingFolder) {
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QSaveFile file(sendToEntryPath(folder, name));
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(sendToEntryText(name, programPath, workingFolder).toUtf8());
    file.commit();
}

} // namespace vistrel::shell
