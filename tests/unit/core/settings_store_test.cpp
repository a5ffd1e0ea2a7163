#include "core/settings_keys.h"
#include "core/settings_store.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vistrel {
namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(config_.isValid());
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
    }
    QTemporaryDir config_;
};

TEST_F(SettingsStoreTest, AbsentKeysGiveEachReadersDefaultWithoutWritingIt) {
    SettingsStore store;
    EXPECT_EQ(store.readText(keys::last, "N/A"), "N/A");
    EXPECT_EQ(store.readInt(keys::q, 74), 74);
    EXPECT_TRUE(store.readBool(keys::progressive, true));
    EXPECT_FALSE(store.readBool(keys::progressive, false));
    EXPECT_FALSE(store.contains(keys::q));
}

TEST_F(SettingsStoreTest, WritesLandInTheFileAtOnceAsDecimalText) {
    SettingsStore store;
    store.writeInt(keys::q, 33);
    store.writeBool(keys::fs, true);
    store.writeText(keys::last, "/pics/a b.jpg");
    QSettings raw(store.fileName(), QSettings::IniFormat);
    EXPECT_EQ(raw.value("VSTL6/q").toString(), "33");
    EXPECT_EQ(raw.value("VSTL6/fs").toString(), "1");
    EXPECT_EQ(raw.value("VSTL6/last").toString(), "/pics/a b.jpg");
    EXPECT_TRUE(store.fileName().startsWith(config_.path()));
}

TEST_F(SettingsStoreTest, ReadersOfAnotherTypeConvertTextOrFallBack) {
    SettingsStore store;
    struct Case {
        const char* stored;
        bool fallback;
        bool expected;
    };
    const Case cases[] = {{"5", false, true}, {"0", true, false}, {"yes", true, true},
                          {"yes", false, false}, {"1", false, true}, {"-3", false, true}};
    for (const Case& c : cases) {
        store.writeText(keys::fs, c.stored);
        EXPECT_EQ(store.readBool(keys::fs, c.fallback), c.expected) << c.stored << " fallback " << c.fallback;
    }
    store.writeText(keys::q, "abc");
    EXPECT_EQ(store.readInt(keys::q, 74), 74);
    store.writeInt(keys::q, 0);
    EXPECT_EQ(store.readText(keys::q, "x"), "0");
}

TEST_F(SettingsStoreTest, DeleteAllRemovesTheStoreAndLaterWritesStillWork) {
    SettingsStore store;
    for (const keys::Key& key : keys::kAll)
        store.writeText(key.name, "7");
    store.deleteAll();
    EXPECT_FALSE(QFile::exists(store.fileName()));
    for (const keys::Key& key : keys::kAll)
        EXPECT_FALSE(store.contains(key.name)) << key.name;
    EXPECT_EQ(store.readInt(keys::dx, 1280), 1280);
    store.writeInt(keys::dx, 640);
    SettingsStore reopened;
    EXPECT_EQ(reopened.readInt(keys::dx, 1280), 640);
}

} // namespace
} // namespace vistrel
