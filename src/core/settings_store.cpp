#include "settings_store.h"

#include "core/settings_leftovers.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <cerrno>

namespace vistrel {

namespace {
QString fullKey(const char* key) {
    return QString::fromLatin1(keys::kSection) + u'/' + QString::fromLatin1(key);
}
} // namespace

namespace {
// The per-user INI file, "<config folder>/VSTL6/VSTL6.ini". The folder is looked up each time a
// store opens (QSettings itself fixes it once per process), so it follows XDG_CONFIG_HOME.
QString storeFile() {
    const QString section = QString::fromLatin1(keys::kSection);
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' + section + u'/' +
           section + QStringLiteral(".ini");
}

// True when nothing is at the path or a regular file is (a link to one included). Looked at
// without opening it: opening a FIFO blocks until a writer comes, and opening a device may act.
bool regularOrMissing(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR;
    return S_ISREG(info.st_mode);
}
} // namespace

SettingsStore::SettingsStore() {
    const QString file = storeFile();
    if (!regularOrMissing(file)) {
        // Read as missing: the defaults hold, and what is written lasts as long as the store, in
        // a private folder of its own, so the thing at the name is never opened or replaced.
        notice_ = QString::fromLatin1(settings_texts::kNotARegularFile).arg(file);
        scratch_ = std::make_unique<QTemporaryDir>();
        settings_ = std::make_unique<QSettings>(scratch_->filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        return;
    }
    // What a writer that died left behind goes first: its lock would stall the first write.
    releaseDeadSettingsLock(file);
    removeLeftSettingsTemporaries(file);
    settings_ = std::make_unique<QSettings>(file, QSettings::IniFormat);
}

// Defined here because the header only forward-declares QSettings, and unique_ptr needs the
// complete type to delete it.
SettingsStore::~SettingsStore() = default;

bool SettingsStore::contains(const char* key) const {
    return settings_->contains(fullKey(key));
}

QString SettingsStore::readText(const char* key, const QString& fallback) const {
    // Without a default argument, value() returns an invalid QVariant for an absent key, so a
    // stored empty text comes back as empty and not as the fallback.
    const QVariant value = settings_->value(fullKey(key));
    return value.isValid() ? value.toString() : fallback;
}

int SettingsStore::readInt(const char* key, int fallback) const {
    const QVariant value = settings_->value(fullKey(key));
    if (!value.isValid())
        return fallback;
    bool ok = false;
    // " 12 " gives 12, while "abc", an empty text or "3000000000" (beyond int) clears ok and gives
    // the fallback.
    const int number = value.toString().trimmed().toInt(&ok);
    return ok ? number : fallback;
}

bool SettingsStore::readBool(const char* key, bool fallback) const {
    // Any non-zero number counts as true, so "2" is true, but the word "true" is no number and
    // gives the fallback.
    return readInt(key, fallback ? 1 : 0) != 0;
}

QString SettingsStore::read(const keys::TextKey& key) const {
    return readText(key.name, QString::fromUtf8(key.fallback));
}
QString SettingsStore::read(const keys::TextKey& key, const QString& readerDefault) const {
    return readText(key.name, readerDefault);
}
int SettingsStore::read(const keys::IntKey& key) const {
    return readInt(key.name, key.fallback);
}
int SettingsStore::read(const keys::IntKey& key, int readerDefault) const {
    return readInt(key.name, readerDefault);
}
bool SettingsStore::read(const keys::BoolKey& key) const {
    return readBool(key.name, key.fallback);
}
bool SettingsStore::read(const keys::BoolKey& key, bool readerDefault) const {
    return readBool(key.name, readerDefault);
}

void SettingsStore::write(const keys::TextKey& key, const QString& value) {
    writeText(key.name, value);
}
void SettingsStore::write(const keys::IntKey& key, int value) {
    writeInt(key.name, value);
}
void SettingsStore::write(const keys::BoolKey& key, bool value) {
    writeBool(key.name, value);
}

void SettingsStore::store(const char* key, const QString& text) {
    releaseDeadSettingsLock(settings_->fileName());
    settings_->setValue(fullKey(key), text);
    settings_->sync();
}

void SettingsStore::writeText(const char* key, const QString& value) {
    store(key, value);
}
void SettingsStore::writeInt(const char* key, int value) {
    store(key, QString::number(value));
}
void SettingsStore::writeBool(const char* key, bool value) {
    store(key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void SettingsStore::deleteAll() {
    settings_->clear();
    // Flushes the pending clear before the file is removed; otherwise QSettings would write it out
    // later and could create the file again.
    settings_->sync();
    QFile::remove(settings_->fileName());
}

QString SettingsStore::notice() const {
    return notice_;
}

QString SettingsStore::fileName() const {
    return settings_->fileName();
}

} // namespace vistrel
