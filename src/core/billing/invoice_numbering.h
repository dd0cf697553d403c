// The operator's invoice numbers: a pattern with the tokens "{n}" (the
// sequence number), "{aa}" (the year's last two digits) and "{aaaa}" (the
// year) turned into the next number, checked, and read back from an issued
// number so that the backend can continue the yearly series.
#pragma once

#include <QString>

#include <optional>

class InvoiceNumbering {
public:
    static QString format(const QString &pattern, int number, int year);
    // Contains "{n}", has no blanks around it, is printable ASCII only, and
    // its longest sample fits the 20 characters of an invoice number.
    static bool isValidPattern(const QString &pattern);
    // The sequence number an issued number carries under pattern in year:
    // every "{n}" one to nine digits of the same value above 0, the rest of
    // the pattern matched literally and case-sensitively; none otherwise.
    static std::optional<int> sequenceOf(const QString &pattern, const QString &invoiceNumber, int year);
};
