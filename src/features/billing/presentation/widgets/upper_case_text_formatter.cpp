/*
 * Upper-cases a field's text and moves the cursor and both selection ends by one shared rule,
 * keeping no state between calls.
 */
#include "features/billing/presentation/widgets/upper_case_text_formatter.h"

#include <algorithm>

QVariantMap UpperCaseTextFormatter::formatEditUpdate(const QString &text, int cursor, int selectionStart,
                                                     int selectionEnd) const
{
    // A position in the upper-cased text: the length of the upper-cased
    // part before it.
    const auto moved = [&text](int position) {
        // Without the clamp a position of -1 would make left() return the whole text. In "aßb",
        // position 2 becomes 3.
        const int at = std::clamp(position, 0, static_cast<int>(text.size()));
        return static_cast<int>(text.left(at).toUpper().size());
    };
    return {{QStringLiteral("text"), text.toUpper()},
            {QStringLiteral("cursor"), moved(cursor)},
            {QStringLiteral("selectionStart"), moved(selectionStart)},
            {QStringLiteral("selectionEnd"), moved(selectionEnd)}};
}
