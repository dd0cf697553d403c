// The registry of licence notices that the about box lists: each entry names
// a package and reads its text only when the notices are first listed, so
// registering at start-up costs no file reads.
#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

struct LicenseNotice {
    QString packageLabel;
    QString text;
};

class LicenseNotices {
public:
    // The process-wide registry.
    static LicenseNotices &instance();

    // Adds a notice; `loadText` runs on the first listing after this call.
    void add(const QString &packageLabel, std::function<QString()> loadText);
    // Every notice in the order of registration, texts loaded.
    QList<LicenseNotice> list();
    // Forgets every notice (tests).
    void clear();

private:
    struct Entry {
        QString packageLabel;
        std::function<QString()> loadText;
        std::optional<QString> text;
    };
    QList<Entry> m_entries;
};
