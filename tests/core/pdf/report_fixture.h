// A complete intervention report input for the tests: company with branding,
// logo and badges, an intervention with notes and both signatures, activities
// with stations and products, custom activities; images as files of a
// temporary folder or as data addresses.
#pragma once

#include "core/pdf/intervention_report_input.h"

#include <QByteArray>
#include <QColor>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

QByteArray pngBytes(QSize size, QColor colour);
QByteArray jpegBytes(QSize size, QColor colour);
QString dataUri(const QByteArray &bytes);
// Writes the bytes to a file of the folder; its absolute path.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes);

// The full input, files written to `dir`.
InterventionReportInput sampleReportInput(const QTemporaryDir &dir);

// The full input with a long note on every activity: three pages.
InterventionReportInput threePageReportInput(const QTemporaryDir &dir);
