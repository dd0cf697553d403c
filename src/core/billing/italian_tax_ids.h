// The check digits of Italian tax ids: the VAT number (partita IVA, eleven
// digits with a Luhn-like check digit) and the tax code (codice fiscale,
// sixteen characters with a check letter, or a company's eleven-digit VAT
// number). Blanks anywhere are ignored; none counts as the empty text.
#pragma once

#include <QString>

#include <optional>

class ItalianTaxIds {
public:
    // Eleven ASCII digits after one leading "IT" in any case, with a valid
    // check digit.
    static bool isValidVat(const std::optional<QString> &text);
    // A valid VAT number, or fifteen letters and digits and the check letter.
    static bool isValidTaxCode(const std::optional<QString> &text);
};
