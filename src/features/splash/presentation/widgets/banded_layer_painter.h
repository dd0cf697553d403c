// Paints one layer of the splash into the image behind a QPainter in
// horizontal bands at once: each band is a view of some rows of that image,
// painted with the whole layer by its own QPainter on a thread of Qt's global
// pool, and the call returns when all bands are done. Every band paints the
// same calls clipped to its rows, so the picture is the one painted at once.
//
// Why the global pool: Qt's raster engine hands every larger fill to that
// pool in pieces and waits for them, except when it is painting on one of
// the pool's threads; the hand-over per fill cost more than the fill itself
// for the figure's few dozen gradients and strokes. Painted from the pool, a
// band is filled by its thread alone, and the bands share the work instead.
//
// The bands' images, painters' targets and tasks are kept from frame to
// frame; a new target (size, format or address) rebuilds the views only.
// Not for other paint devices than a QImage under the raster engine, and not
// from a thread of the global pool: those are painted directly.
#pragma once

#include <QSemaphore>

#include <functional>
#include <memory>
#include <vector>

class QPainter;

class BandedLayerPainter {
public:
    // At most this many bands, and no more than the cores: every band
    // builds and strokes the whole layer's outlines again, so past that the
    // added work outweighs the shorter bands.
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
    // writes only that band's rows of `painter`'s image; with one band (a
    // small image, one core) it calls it once with `painter` itself.
    void paint(QPainter &painter, const std::function<void(QPainter &)> &paintLayer);

    // The bands paint() uses for an image of that many rows.
    int bandsFor(int rows) const;

private:
    class Band;

    std::vector<std::unique_ptr<Band>> m_bands;
    QSemaphore m_done;
};
