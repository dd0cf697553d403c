// The compiled catalogue against its data: every key of every language, read
// through the QML-facing object, shows the text its language file gives (or the
// English one while untranslated), and every text fixed for a language shows
// exactly as fixed.
#include "l10n/catalogue_settings.h"
#include "l10n/generated/localized_texts.h"

#include "qstring_printer.h"
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaMethod>

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace {

QJsonObject readJson(const QString &name)
{
    QFile file(QStringLiteral(VANTORO_L10N_DATA_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "cannot read " << name.toStdString();
    return QJsonDocument::fromJson(file.readAll()).object();
}

class CatalogueData {
public:
    CatalogueData()
        : keys(readJson(QStringLiteral("keys.json"))), fixed(readJson(QStringLiteral("fixed_texts.json")))
    {
        for (const QString &language : AppLocalizations::supportedLocales())
            texts[language] = readJson(QStringLiteral("app_%1.json").arg(language));
    }

    // The text a key shows in a language, as the data defines it.
    QJsonValue text(const QString &key, const QString &language) const
    {
        const QJsonValue own = texts.at(language).value(owner(key, language));
        return own.isUndefined() ? texts.at(QStringLiteral("en")).value(owner(key, QStringLiteral("en")))
                                 : own;
    }

    QJsonObject keys;
    QJsonObject fixed;
    std::map<QString, QJsonObject> texts;

private:
    QString owner(QString key, const QString &language) const
    {
        for (;;) {
            const QJsonObject entry = keys.value(key).toObject();
            if (!entry.contains(QStringLiteral("sameAs")) ||
                entry.value(QStringLiteral("sameAsExcept")).toArray().contains(language))
                return key;
            key = entry.value(QStringLiteral("sameAs")).toString();
        }
    }
};

// A template of the data as the compiled text reads when every text argument is
// passed as "{name}": build values filled in, literal braces undoubled.
QString expectedRendering(QString text)
{
    text.replace(QStringLiteral("{@legalSiteHost}"), CatalogueSettings::legalSiteHost());
    text.replace(QStringLiteral("{@holidayServiceHost}"), CatalogueSettings::holidayServiceHost());
    return text.replace(QStringLiteral("{{"), QStringLiteral("{"))
        .replace(QStringLiteral("}}"), QStringLiteral("}"));
}

// Calls a key of the QML-facing object with "{name}" for text arguments and
// distinctive numbers for integer ones, and writes those numbers back as "{name}";
// a plural key's count is the given one and stays as digits.
QString render(const LocalizedTexts &texts, const QString &key, const QJsonArray &args,
               const QString &countArg = QString(), qint64 count = 0)
{
    if (args.isEmpty())
        return texts.property(key.toLatin1().constData()).toString();
    const QMetaObject *meta = texts.metaObject();
    QMetaMethod method;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        if (meta->method(i).name() == key.toLatin1())
            method = meta->method(i);
    }
    EXPECT_TRUE(method.isValid()) << key.toStdString();

    QString strings[10];
    qint64 numbers[10];
    QGenericArgument passed[10];
    std::map<QString, QString> numberNames;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QJsonObject arg = args.at(i).toObject();
        const QString name = arg.value(QStringLiteral("name")).toString();
        if (arg.value(QStringLiteral("type")).toString() == QLatin1String("int")) {
            if (name == countArg) {
                numbers[i] = count;
            } else {
                numbers[i] = 97531 + i;
                numberNames[QString::number(numbers[i])] = QStringLiteral("{%1}").arg(name);
            }
            passed[i] = QGenericArgument("qint64", &numbers[i]);
        } else {
            strings[i] = QStringLiteral("{%1}").arg(name);
            passed[i] = QGenericArgument("QString", &strings[i]);
        }
    }
    QString result;
    method.invoke(const_cast<LocalizedTexts *>(&texts), Qt::DirectConnection, Q_RETURN_ARG(QString, result),
                  passed[0], passed[1], passed[2], passed[3], passed[4], passed[5], passed[6], passed[7],
                  passed[8], passed[9]);
    for (const auto &[digits, name] : numberNames)
        result.replace(digits, name);
    return result;
}

// A count that selects the form in the language, if any count does.
std::optional<qint64> countFor(const QString &form, const QString &language)
{
    if (form == QLatin1String("one"))
        return 1;
    if (form == QLatin1String("few"))
        return 1002;
    if (form == QLatin1String("many"))
        return 1005;
    if (language == QLatin1String("pl"))
        return std::nullopt; // no integer falls in the Polish category other
    return language == QLatin1String("ro") ? 1020 : 1002;
}

void expectShows(const LocalizedTexts &texts, const QString &key, const QJsonObject &entry,
                 const QJsonValue &want)
{
    SCOPED_TRACE((texts.catalogue().localeName() + QStringLiteral(" ") + key).toStdString());
    const QJsonArray args = entry.value(QStringLiteral("args")).toArray();
    if (!want.isObject()) {
        EXPECT_EQ(render(texts, key, args), expectedRendering(want.toString()));
        return;
    }
    const QJsonObject forms = want.toObject();
    for (auto it = forms.begin(); it != forms.end(); ++it) {
        const auto count = countFor(it.key(), texts.catalogue().localeName());
        if (count) {
            EXPECT_EQ(render(texts, key, args, entry.value(QStringLiteral("plural")).toString(), *count),
                      expectedRendering(
                          it.value().toString().replace(QStringLiteral("{count}"), QString::number(*count))))
                << it.key().toStdString();
        }
    }
}

} // namespace

TEST(CatalogueDataTest, EveryKeyShowsItsTextInEveryLanguage)
{
    const CatalogueData data;
    ASSERT_GT(data.keys.size(), 1000);
    for (const QString &language : AppLocalizations::supportedLocales()) {
        const LocalizedTexts texts(lookupAppLocalizations(language));
        for (auto it = data.keys.begin(); it != data.keys.end(); ++it)
            expectShows(texts, it.key(), it.value().toObject(), data.text(it.key(), language));
    }
}

TEST(CatalogueDataTest, FixedTextsShowExactly)
{
    const CatalogueData data;
    ASSERT_FALSE(data.fixed.isEmpty());
    for (auto lang = data.fixed.begin(); lang != data.fixed.end(); ++lang) {
        const LocalizedTexts texts(lookupAppLocalizations(lang.key()));
        const QJsonObject entries = lang.value().toObject();
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            ASSERT_TRUE(data.keys.contains(it.key())) << it.key().toStdString();
            expectShows(texts, it.key(), data.keys.value(it.key()).toObject(), it.value());
        }
    }
}
