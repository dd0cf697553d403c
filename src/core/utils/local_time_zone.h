// Local-time conversions of QDateTime call the C library's tzset(), which,
// while TZ is unset, examines "/etc/localtime" again on every call: one
// system call per date-time read or written. With TZ naming that same file
// (":/etc/localtime", which the C library and Qt both read exactly as an
// unset TZ) tzset() sees that nothing changed and costs nothing.
#pragma once

#include <QByteArray>
#include <QtGlobal>

// Sets TZ when it is unset; a zone set in TZ is left as it is. Changing the
// environment is safe only while no other thread reads it, so the program's
// main (and the tests' main) calls this first, before the toolkit starts any
// thread and before the first conversion; the database calls it again when a
// worker starts, for programs that did not.
inline void pinLocalTimeZone()
{
    if (!qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", ":/etc/localtime");
    }
}
