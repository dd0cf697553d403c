// Painting a PDF page.
#include "shared/widgets/pdf_page_item.h"

#include <QPainter>

PdfPageItem::PdfPageItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setFillColor(Qt::white);
}

void PdfPageItem::setImage(const QImage &image)
{
    m_image = image;
    emit imageChanged();
    update();
}

void PdfPageItem::paint(QPainter *painter)
{
    if (m_image.isNull()) {
        return;
    }
    // The smaller of the two ratios wins: a 1100 by 1600 image in a 550 by 1000 item becomes 550
    // by 800, which leaves 100 of white above and below it.
    const QSizeF target = QSizeF(m_image.size()).scaled(size(), Qt::KeepAspectRatio);
    const QRectF area(QPointF((width() - target.width()) / 2, (height() - target.height()) / 2), target);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(area, m_image);
}
