// The first chip of a day cell of the month grid that the office and the
// technician calendars share, as the cell's width shows it.
#pragma once

#include "support/render_support.h"
#include "support/text_layout_check.h"

#include <QQuickItem>
#include <QString>

#include <gtest/gtest.h>

// In a phone's cell (`narrow`) the chip shows `client` alone, in whole
// words; in a wider one the time before the client on one line.
inline void expectMonthChip(QQuickItem *cell, const QString &client, bool narrow)
{
    ASSERT_TRUE(cell);
    QQuickItem *line = render_support::findItem(cell, QStringLiteral("eventChipText"));
    QQuickItem *alone = render_support::findItem(cell, QStringLiteral("eventChipClient"));
    ASSERT_TRUE(line && alone);
    EXPECT_EQ(line->isVisible(), !narrow);
    EXPECT_EQ(alone->isVisible(), narrow);
    const QString shown = (narrow ? alone : line)->property("text").toString();
    if (narrow) {
        EXPECT_TRUE(showsInWholeWords(shown, client)) << shown.toStdString();
    } else {
        EXPECT_TRUE(shown.endsWith(QLatin1Char(' ') + client) && shown.size() > client.size() + 1)
            << shown.toStdString();
    }
}
