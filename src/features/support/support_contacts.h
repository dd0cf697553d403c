// The support contacts the platform operator publishes: one e-mail address
// and one WhatsApp number in the single row (id 1) of the cloud table
// "support_contacts", read directly (not synchronised) and cached on the
// device so that they show offline. The cache is device-wide, not per user.
//
// Not here: the cards that show and edit them (support_contacts_cards.h).
#pragma once

#include "core/providers/providers.h"

#include <QString>

#include <optional>
#include <qcoro/qcorotask.h>

class BackendClient;

struct SupportContacts {
    std::optional<QString> email;
    std::optional<QString> whatsapp;

    // The number's decimal digits alone; none when no digit remains or there
    // is no number.
    std::optional<QString> whatsappDigits() const;

    // Exactly one at sign, no blanks, and a dot inside the part after the at
    // sign with a character on each side (the text trimmed first).
    static bool isValidEmail(const QString &text);
    // An optional leading "+", then digits, blanks, dots and hyphens only,
    // holding 8 to 15 digits (the text trimmed first).
    static bool isValidWhatsapp(const QString &text);

    bool operator==(const SupportContacts &) const = default;
};

namespace support_contacts {

// The device-wide cache keys; an empty text stands for null.
inline const QString kEmailKey = QStringLiteral("support_contacts__email");
inline const QString kWhatsappKey = QStringLiteral("support_contacts__whatsapp");

// The contacts of the cloud row when a backend account is signed in and the
// row is read (the cache then takes both values), else those of the cache;
// none when neither holds a value.
QCoro::Task<std::optional<SupportContacts>> load(std::shared_ptr<BackendClient> backend);

// Writes both values (an empty text as null) and the current UTC time into
// the row. Throws when the backend refuses or cannot be reached, and when no
// row was updated (the row is missing, or the account may not change it).
QCoro::Task<void> save(std::shared_ptr<BackendClient> backend, QString email, QString whatsapp);

} // namespace support_contacts

// The contacts of this device: read again after every sign-in and sign-out
// (of the session and of the backend account) and when invalidated after the
// operator saved.
extern const FutureProvider<std::optional<SupportContacts>> supportContactsProvider;
