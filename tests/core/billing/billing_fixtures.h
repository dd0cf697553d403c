// A valid invoice to vary, and the schema check of invoice files with the
// official schema through xmllint.
#pragma once

#include "core/billing/fatturapa.h"
#include "l10n/qstring_printer.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

// Returned by value, so a test can vary its copy freely. FatturaPa::validate finds no problem in
// it; the XML edge cases rely on that, since they change a field or two and still expect an empty
// problem list.
inline InvoiceDraft validDraft()
{
    InvoiceDraft draft;
    draft.issuer.name = QStringLiteral("Vantoro di Mario Rossi");
    draft.issuer.vatNumber = QStringLiteral("12345678903");
    draft.issuer.taxCode = QStringLiteral("RSSMRA85T10A562S");
    draft.issuer.address = QStringLiteral("Via Roma 1");
    draft.issuer.postalCode = QStringLiteral("20121");
    draft.issuer.city = QStringLiteral("Milano");
    draft.issuer.province = QStringLiteral("MI");
    draft.customer.name = QStringLiteral("Disinfestazioni Bianchi S.r.l.");
    draft.customer.vatNumber = QStringLiteral("00743110157");
    draft.customer.address = QStringLiteral("Corso Italia 22");
    draft.customer.postalCode = QStringLiteral("10121");
    draft.customer.city = QStringLiteral("Torino");
    draft.customer.province = QStringLiteral("TO");
    draft.sdiCode = QStringLiteral("ABC1234");
    draft.number = QStringLiteral("FPR 7/25");
    draft.date = QDate(2025, 1, 31);
    draft.progressive = 1;
    // Quantity 100 is 1.00 and price 5000 is 50.00, so the draft totals 50.00. That is below the
    // stamp duty limit of 77.47, and chargeStampDuty has no effect until a test raises the
    // amounts.
    draft.lines = {
        InvoiceLine{QStringLiteral("Canone Vantoro"), 100, 5000, std::nullopt, std::nullopt, std::nullopt}};
    draft.iban = QStringLiteral("IT60X0542811101000000123456");
    draft.paymentDays = 30;
    draft.chargeStampDuty = true;
    return draft;
}

// The texts of the elements whose path ends with suffix ("Sede/CAP"), in
// document order.
inline QStringList xmlValues(const QString &xml, const QString &suffix)
{
    QStringList values;
    // The names of the elements open at this point, root first, so that at a text the last entry
    // is the element holding it.
    QStringList path;
    QXmlStreamReader reader(xml);
    // atEnd() is also true after a parse error, so malformed XML gives the values read up to the
    // error.
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            path << reader.qualifiedName().toString();
        } else if (reader.isEndElement()) {
            path.removeLast();
        } else if (reader.isCharacters() && !reader.isWhitespace()) {
            const QString joined = path.join(QLatin1Char('/'));
            // The slash makes the suffix start at a whole element name: "Sede/CAP" fits
            // "Cliente/Sede/CAP" but not "AltraSede/CAP". The equality covers a suffix that is the
            // full path from the root.
            if (joined == suffix || joined.endsWith(QLatin1Char('/') + suffix)) {
                values << reader.text().toString();
            }
        }
    }
    return values;
}

// Runs every file through one xmllint with the official schema; the names of
// the files it accepts. Fails the test when the schema or xmllint is missing.
inline QStringList schemaAccepted(const QMap<QString, QString> &filesByName)
{
    const QString schema = QStringLiteral(VANTORO_FATTURAPA_SCHEMA);
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (!QFile::exists(schema)) {
        ADD_FAILURE() << "schema missing: " << schema.toStdString();
        return {};
    }
    if (xmllint.isEmpty()) {
        ADD_FAILURE() << "xmllint missing (Debian package libxml2-utils)";
        return {};
    }
    QTemporaryDir dir;
    QStringList arguments{QStringLiteral("--noout"), QStringLiteral("--nonet"), QStringLiteral("--schema"),
                          schema};
    for (auto it = filesByName.cbegin(); it != filesByName.cend(); ++it) {
        // The file closes at the end of each pass, which flushes it to disk before xmllint starts.
        QFile file(dir.filePath(it.key() + QLatin1String(".xml")));
        if (!file.open(QIODevice::WriteOnly) || file.write(it.value().toUtf8()) < 0) {
            ADD_FAILURE() << "cannot write " << file.fileName().toStdString();
            return {};
        }
        arguments << file.fileName();
    }
    QProcess process;
    process.start(xmllint, arguments);
    // The limit of 300000 ms, five minutes, covers the whole batch.
    if (!process.waitForFinished(300000)) {
        ADD_FAILURE() << "xmllint did not finish";
        return {};
    }
    // xmllint writes its verdicts to standard error. The exit code is no use here, because one
    // rejected file makes it nonzero for the whole batch.
    const QString report = QString::fromUtf8(process.readAllStandardError());
    QStringList accepted;
    for (auto it = filesByName.cbegin(); it != filesByName.cend(); ++it) {
        // An accepted file is reported as "<path> validates", a rejected one as "<path> fails to
        // validate", so the name and the verdict must be matched together.
        if (report.contains(dir.filePath(it.key() + QLatin1String(".xml validates")))) {
            accepted << it.key();
        }
    }
    // The names are in key order, as QMap iterates, so callers can compare them directly with
    // keys().
    return accepted;
}
