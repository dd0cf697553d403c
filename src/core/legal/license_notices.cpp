/*
 * Keeps one registry of licence notices for the whole program: texts are loaded when the list is
 * first asked for, then kept and returned in the order their entries were added.
 */
#include "core/legal/license_notices.h"

LicenseNotices &LicenseNotices::instance()
{
    static LicenseNotices registry;
    return registry;
}

void LicenseNotices::add(const QString &packageLabel, std::function<QString()> loadText)
{
    m_entries.append(Entry{packageLabel, std::move(loadText), std::nullopt});
}

QList<LicenseNotice> LicenseNotices::list()
{
    QList<LicenseNotice> notices;
    notices.reserve(m_entries.size());
    for (Entry &entry : m_entries) {
        // An entry without a loader gets an empty text, kept like a loaded one.
        if (!entry.text)
            entry.text = entry.loadText ? entry.loadText() : QString();
        notices.append(LicenseNotice{entry.packageLabel, *entry.text});
    }
    return notices;
}

void LicenseNotices::clear()
{
    m_entries.clear();
}
