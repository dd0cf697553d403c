// Paints one layer of the splash into the picture behind a QPainter in
// horizontal bands at once: each band is a view of some rows of that
// picture, painted with the whole layer by its own QPainter on a thread of
// Qt's global pool, and the call returns when all bands are done. Every band
// makes the same calls clipped to its rows, so the picture is the one
// painted at once up to a level of rounding where an edge crosses from band
// to band.
//
// Why the global pool: Qt's raster engine hands every larger fill to that
// pool in pieces and waits for them, except when it is painting on one of
// the pool's threads; the hand-over per fill cost more than the fill itself
// for the figure's few dozen gradients and strokes. Painted from the pool, a
// band is filled by its thread alone, and the bands share the work instead.
// Bands that find every thread of the pool busy wait for one: painted here
// instead, their larger fills would be handed to that same pool.
//
// A QImage is painted in place. A QPixmap (Qt Quick's software renderer
// paints into one) keeps its pixels out of reach: the bands paint into a
// kept image of its size, laid over it afterwards, which needs the
// painter's composition to be the plain one (source over). The bands' views
// and their tasks are kept from frame to frame; a new target (size, format
// or address) rebuilds the views only. Not for other paint devices or paint
// engines, clips other than a rectangle, nor from a thread of the global
// pool: those are painted directly.
#pragma once

#include <QImage>
#include <QSemaphore>

#include <functional>
#include <memory>
#include <vector>

class QPainter;

class BandedLayerPainter {
public:
    // At most this many bands, and no more than the cores: every band
    // builds the layer's draw list again and strokes each outline that
    // reaches into it, so past that the added work outweighs the shorter
    // bands.
    static constexpr int kMaxBands = 8;
    // A band has at least this many rows (the soft layers' textures have a
    // few dozen).
    static constexpr int kMinBandRows = 16;

    // `maxBands` 0: kMaxBands or the number of cores, the smaller.
    explicit BandedLayerPainter(int maxBands = 0);
    ~BandedLayerPainter();
    BandedLayerPainter(const BandedLayerPainter &) = delete;
    BandedLayerPainter &operator=(const BandedLayerPainter &) = delete;

    // Calls `paintLayer` once per band with a painter in the state of
    // `painter` (transform, clip, hints, opacity, composition mode) that
    // writes only that band's rows of `painter`'s picture; with one band (a
    // small picture, one core) it calls it once with `painter` itself.
    void paint(QPainter &painter, const std::function<void(QPainter &)> &paintLayer);

    // The bands paint() uses for a picture of that many rows.
    int bandsFor(int rows) const;

private:
    class Band;

    std::vector<std::unique_ptr<Band>> m_bands;
    QSemaphore m_done;
    // What the bands paint for a pixmap.
    QImage m_apart;
};
