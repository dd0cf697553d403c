// What the status line of an operator's release row shows for a transfer
// state: an icon, a text in the state's colour and, for two states, a thin
// bar (moving without a value while no fraction is known).
#pragma once

#include "features/settings/domain/upload_state.h"

#include <QColor>
#include <QString>
#include <QVariantMap>

class AppLocalizations;

struct UploadStatusLine {
    QString icon;
    QColor color;
    QString text;
    bool barShown = false;
    bool barIndeterminate = false;
    double barValue = 0;

    static UploadStatusLine of(const AppLocalizations &texts, const UploadState &state);
    // {statusIcon, statusColor, statusText, barShown, barIndeterminate, barValue}.
    QVariantMap toVariant() const;
};
