#pragma once
// The per-user settings store: one section, text / integer / boolean values, every write
// stored at once. Integers and booleans are kept as decimal text ("0"/"1" for booleans), so a
// reader of another type converts the text or falls back to its own default.
#include "core/settings_keys.h"

#include <QString>

#include <memory>

class QSettings;
class QTemporaryDir;

namespace vistrel {

class SettingsStore {
public:
    // Opens the store in the user's configuration folder (XDG_CONFIG_HOME on Linux).
    SettingsStore();
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Typed access: read(key) gives the key's own default when the key is absent or holds
    // text that is no number; read(key, readerDefault) is for the readers whose default
    // differs. A default is never written back.
    QString read(const keys::TextKey& key) const;
    QString read(const keys::TextKey& key, const QString& readerDefault) const;
    int read(const keys::IntKey& key) const;
    int read(const keys::IntKey& key, int readerDefault) const;
    bool read(const keys::BoolKey& key) const;
    bool read(const keys::BoolKey& key, bool readerDefault) const;
    void write(const keys::TextKey& key, const QString& value);
    void write(const keys::IntKey& key, int value);
    void write(const keys::BoolKey& key, bool value);
    // A boolean given for an integer key (or a number for a boolean key) is a mistake.
    template <typename V> int read(const keys::IntKey&, V) const = delete;
    template <typename V> bool read(const keys::BoolKey&, V) const = delete;
    template <typename V> void write(const keys::IntKey&, V) = delete;
    template <typename V> void write(const keys::BoolKey&, V) = delete;

    bool contains(const char* key) const;

    // Access by key name with any of the three types, whatever the key's own type: how the
    // store converts between text, integers and booleans (the typed calls above rely on it).
    QString readText(const char* key, const QString& fallback) const;
    int readInt(const char* key, int fallback) const;
    bool readBool(const char* key, bool fallback) const;
    void writeText(const char* key, const QString& value);
    void writeInt(const char* key, int value);
    void writeBool(const char* key, bool value);

    // Removes the whole store; every reader gets its default afterwards.
    void deleteAll();

    QString fileName() const;

    // What the user is told about the store, empty when all is well: when something other than a
    // regular file (a FIFO, a device, a folder) sits at the store's name, the store reads as
    // empty and keeps what is written only while it lives.
    QString notice() const;

private:
    void store(const char* key, const QString& text);
    std::unique_ptr<QTemporaryDir> scratch_;
    std::unique_ptr<QSettings> settings_;
    QString notice_;
};

namespace settings_texts {
inline constexpr char kNotARegularFile[] =
    "The settings file %1 is not a regular file; the settings start from their defaults and are not kept.";
} // namespace settings_texts

} // namespace vistrel
