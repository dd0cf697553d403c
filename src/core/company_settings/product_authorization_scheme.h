// The regulatory scheme under which a company's pest-control products are
// authorised, from the company's country: it names the registration number
// of an article (productAuthorizationLabel).
#pragma once

#include "core/i18n/label_enums.h"

#include <QString>

#include <optional>

// The scheme of an ISO 3166-1 alpha-2 code (blanks around it and letter case
// ignored): no code, an empty one or IT gives italianPmc; US usEpa; a member
// state of the European Union (Greece as GR), Iceland, Liechtenstein or
// Norway euBiocide; any other code generic.
ProductAuthorizationScheme productAuthorizationSchemeForCountry(const std::optional<QString> &countryCode);
