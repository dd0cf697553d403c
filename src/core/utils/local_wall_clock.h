// The instant of a wall-clock date and time in the local zone, by one rule
// that holds for every caller and every run: a wall-clock time that the
// clocks pass twice (the repeated hour when they go back) is the first of
// its two instants; one that they skip (the hour when they jump forward) is
// the first whole local minute after the jump. The C library's own choice
// for such times depends on what it converted before, so two conversions of
// the same text could otherwise give two instants.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

// A local date-time (Qt::LocalTime) by the rule above; invalid only for an
// invalid date or time, or a time the local zone cannot place.
QDateTime localWallClock(const QDate &date, const QTime &time);
