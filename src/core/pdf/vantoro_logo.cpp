// The logo chip, drawing the mark with the painter the program's logo uses.
#include "core/pdf/vantoro_logo.h"

#include "shared/widgets/shield_target_painter.h"

pdf::BlockPtr buildVantoroLogo()
{
    return pdf::row(
        {
            pdf::fixedCell(pdf::drawing(QSizeF(22, 22), &ShieldTargetPainter::paintMark), 22),
            pdf::fixedCell(pdf::gap(0), 6.6),
            pdf::contentCell(pdf::text(QStringLiteral("Vantoro"), {10.12, true, Qt::white})),
        },
        0, true);
}
