// The desktop preference store: texts and flags round-trip through the
// settings file, survive a new store on the same file, and keys that look
// alike stay apart.
#include "platform/settings_preferences.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// A first store writes three texts and two flags and is destroyed, then a second store on the same
// path has to read them back, so the values must outlive the object that wrote them. A lookup of
// an absent key, or of a text as a flag, gives std::nullopt. The steps build on each other: the
// removal at the end takes away a text the first store wrote.
TEST(SettingsPreferencesTest, ValuesRoundTripThroughTheFile)
{
    QTemporaryDir dir;
    // Nothing here creates the nested folder, so the store has to cope with a path whose parent
    // does not exist yet.
    const QString path = dir.filePath(QStringLiteral("nested/preferences.ini"));
    const QString scoped = QStringLiteral("ui_language__office_ACME_3ce0f0c526b7e2ad");
    {
        SettingsPreferences preferences(path);
        EXPECT_EQ(preferences.getString(scoped), std::nullopt);
        EXPECT_EQ(preferences.getBool(QStringLiteral("ui_language__installer_applied")), std::nullopt);
        preferences.setString(scoped, QStringLiteral("fr"));
        preferences.setString(QStringLiteral("ui_language__last_used"), QStringLiteral("ro-RO"));
        preferences.setString(QStringLiteral("support_contacts__whatsapp"),
                              QStringLiteral("+39 333 1234567"));
        preferences.setBool(QStringLiteral("ui_language__installer_applied"), true);
        // False is a value of its own: it must read back as false, not as the std::nullopt of a
        // key never set.
        preferences.setBool(QStringLiteral("permissions_onboarding_completed"), false);
    }
    SettingsPreferences reopened(path);
    EXPECT_EQ(reopened.getString(scoped), QStringLiteral("fr"));
    EXPECT_EQ(reopened.getString(QStringLiteral("UI_LANGUAGE__LAST_USED")), std::nullopt);
    EXPECT_EQ(reopened.getString(QStringLiteral("ui_language__last_used")), QStringLiteral("ro-RO"));
    EXPECT_EQ(reopened.getString(QStringLiteral("support_contacts__whatsapp")),
              QStringLiteral("+39 333 1234567"));
    EXPECT_EQ(reopened.getBool(QStringLiteral("ui_language__installer_applied")), true);
    EXPECT_EQ(reopened.getBool(QStringLiteral("permissions_onboarding_completed")), false);
    // A text is not a flag.
    EXPECT_EQ(reopened.getBool(scoped), std::nullopt);

    reopened.remove(scoped);
    reopened.remove(QStringLiteral("never_set"));
    EXPECT_EQ(SettingsPreferences(path).getString(scoped), std::nullopt);
}
