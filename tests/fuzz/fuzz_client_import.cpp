// Client import files users pick: the CSV and the workbook readers fail only
// with an exception, whatever the bytes, and what they read goes through
// header matching and drafts without a crash.
#include "features/office/data/import/client_import_file.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const char *name : {"clienti.csv", "clienti.xlsx"}) {
        try {
            const ClientImportTable table = readImportFile(bytes, QString::fromLatin1(name));
            if (table.headers.isEmpty() && !table.rows.isEmpty()) {
                std::abort();
            }
            buildDrafts({}, guessMapping(table.headers), table.rows);
        } catch (const std::exception &) {
        }
    }
    return 0;
}
