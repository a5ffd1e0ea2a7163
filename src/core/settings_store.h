#pragma once
// The per-user settings store: one section, text / integer / boolean values, every write
// stored at once. Integers and booleans are kept as decimal text ("0"/"1" for booleans), so a
// reader of another type converts the text or falls back to its own default.
#include <QString>

#include <memory>

class QSettings;

namespace vistrel {

class SettingsStore {
public:
    // Opens the store in the user's configuration folder (XDG_CONFIG_HOME on Linux).
    SettingsStore();
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    QString readText(const char* key, const QString& fallback) const;
    int readInt(const char* key, int fallback) const;
    bool readBool(const char* key, bool fallback) const;
    bool contains(const char* key) const;

    void writeText(const char* key, const QString& value);
    void writeInt(const char* key, int value);
    void writeBool(const char* key, bool value);

    // Removes the whole store; every reader gets its default afterwards.
    void deleteAll();

    QString fileName() const;

private:
    void write(const char* key, const QString& text);
    std::unique_ptr<QSettings> settings_;
};

} // namespace vistrel
