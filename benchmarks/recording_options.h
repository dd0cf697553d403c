// The options of the campaign recording benchmarks: --points (fixes in all,
// at least minimumPoints), --window (fixes per timed window) and --dir (where
// the database files go; a temporary folder by default).
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

struct RecordingOptions {
    int points = 10000;
    int window = 1000;
    QString dir;
};

inline RecordingOptions parseRecordingOptions(const QStringList &args, int minimumPoints)
{
    RecordingOptions options;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--points")) {
            options.points = args[i + 1].toInt();
        } else if (args[i] == QLatin1String("--window")) {
            options.window = args[i + 1].toInt();
        } else if (args[i] == QLatin1String("--dir")) {
            options.dir = args[i + 1];
        }
    }
    options.points = qMax(minimumPoints, options.points);
    options.window = qBound(1, options.window, options.points);
    return options;
}
