// The signature pad's model: the exported picture's size and look, the
// stored value decoded for showing, Clear, and the save (file name, atomic
// replacement, one queued upload, the saving flag, failures).
#include "technician_widgets_fixture.h"

#include "core/utils/image_compression.h"

#include <QBuffer>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Follows a signature from pointer strokes to a PNG file and a queued upload, and from a stored
// value back to a picture. The stroke and decoding functions are checked directly, the rest
// through a pad from TechnicianWidgetsWorld, which also gives the signature folder, the upload
// queue and the list of uncaught errors. Decoding and saving end after the call that starts them,
// so the tests wait for a signal or poll the state before they check the result.
QByteArray pngOf(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Sends a whole stroke as a pointer would: press, moves, release. The stroke needs at least one
// point, because first() must not be called on an empty list.
void draw(SignaturePadModel &pad, const SignatureStroke &stroke)
{
    pad.beginStroke(stroke.first());
    for (const QPointF &point : stroke.mid(1)) {
        pad.extendStroke(point);
    }
    pad.endStroke();
}

TEST(SignatureStrokesTest, ExportCoversTheBoundingBoxWidenedByThePenWidth)
{
    struct Case {
        const char *name;
        QList<SignatureStroke> strokes;
        QSize size;
    };
    // The size is the box around all points plus a pen width of 5, with fractions dropped. The
    // fractional line is 9.7 by 3.3, which makes 14.7 by 8.3 and so 14 by 8. The two strokes share
    // one box from x -10 to 60 and y 50 to 100, which gives 75 by 55.
    const Case cases[] = {
        {"no points", {}, QSize()},
        {"one dot", {{QPointF(40, 40)}}, QSize(5, 5)},
        {"one line", {{QPointF(10, 20), QPointF(110, 70)}}, QSize(105, 55)},
        {"fractions are cut", {{QPointF(0.5, 0), QPointF(10.2, 3.3)}}, QSize(14, 8)},
        {"two strokes",
         {{QPointF(50, 50), QPointF(60, 55)}, {QPointF(-10, 90), QPointF(0, 100)}},
         QSize(75, 55)},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(signatureExportSize(c.strokes), c.size) << c.name;
        const QImage exported = QImage::fromData(exportSignaturePng(c.strokes));
        // Without points no picture can be read. A null QImage reports 0 by 0 while QSize() is -1
        // by -1, so the null case is mapped before the comparison.
        EXPECT_EQ(exported.isNull() ? QSize() : exported.size(), c.size) << c.name;
    }
}

TEST(SignatureStrokesTest, ExportDrawsInNavyOnTransparency)
{
    const QImage exported =
        QImage::fromData(exportSignaturePng({{QPointF(10, 10), QPointF(60, 10), QPointF(60, 40)}}));
    ASSERT_FALSE(exported.isNull());
    ASSERT_TRUE(exported.hasAlphaChannel());
    // The corner away from the line is transparent; the line is navy.
    EXPECT_EQ(exported.pixelColor(0, exported.height() - 1).alpha(), 0);
    // The first segment runs along the top edge, where the pen covers about the first five pixel
    // rows. Row 2 is the middle of the pen, away from its softened edges, so full opacity can be
    // expected.
    const QColor onLine = exported.pixelColor(25, 2);
    EXPECT_EQ(onLine.alpha(), 255);
    // The mask drops the alpha byte, so the colours alone are compared.
    EXPECT_EQ(onLine.rgb() & 0xFFFFFF, kSignaturePenColor & 0xFFFFFF);
}

TEST(SignatureStrokesTest, DecodesStoredValues)
{
    QTemporaryDir dir;
    const QByteArray png = pngOf(QSize(4, 3), Qt::blue);
    const QString file = dir.filePath(QStringLiteral("7_client.png"));
    {
        // The block closes the file before the cases run, so its bytes are on disk when the
        // decoding reads them.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(png);
    }
    struct Case {
        const char *name;
        QString value;
        std::optional<QByteArray> bytes;
    };
    // A value that cannot be used gives no bytes at all, not an empty array. "@@@" needs strict
    // base64 decoding, since Qt's default skips invalid characters and would return an empty
    // array.
    const Case cases[] = {
        {"data address", QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64()), png},
        {"data address without comma", QStringLiteral("data:image/png;base64"), std::nullopt},
        {"bare data:", QStringLiteral("data:"), std::nullopt},
        {"bad base64", QStringLiteral("data:image/png;base64,@@@"), std::nullopt},
        {"existing file", file, png},
        {"file that is gone", dir.filePath(QStringLiteral("gone.png")), std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(_decodeSavedSignature(c.value), c.bytes) << c.name;
    }
}

TEST(SignaturePadModelTest, StoredValueShowsThePictureOrTheSurface)
{
    TechnicianWidgetsWorld world;
    auto pad = world.newPad(true);
    EXPECT_FALSE(pad->hasSignature());

    const QByteArray png = pngOf(QSize(30, 10), Qt::black);
    QSignalSpy changed(pad.get(), &SignaturePadModel::signatureChanged);
    pad->setSavedSignature(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64()));
    // Decoded on a worker: the picture arrives after the call returns.
    EXPECT_FALSE(pad->hasSignature());
    // The wait runs the event loop until the signal comes, for at most five seconds.
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_TRUE(pad->hasSignature());
    EXPECT_EQ(pad->signatureImage().size(), QSize(30, 10));

    // A stored path whose file is gone shows the surface; Clear still asks
    // the screen to clear the stored value.
    pad->setSavedSignature(world.signatureFile(true));
    // The earlier picture may still be showing when the call returns, so the state is polled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pad->hasSignature(); }, 5000));
    QSignalSpy saved(pad.get(), &SignaturePadModel::saved);
    pad->clear();
    ASSERT_EQ(saved.count(), 1);
    // An empty path in saved is how the pad asks for the stored value to be cleared.
    EXPECT_EQ(saved.first().first().toString(), QString());

    // Without a stored value Clear only removes the strokes.
    pad->setSavedSignature(QString());
    draw(*pad, {QPointF(1, 1), QPointF(5, 5)});
    EXPECT_TRUE(pad->canConfirm());
    pad->clear();
    // The count stays at 1: with no stored value there is nothing for the screen to clear, so this
    // Clear sends no signal.
    EXPECT_EQ(saved.count(), 1);
    EXPECT_EQ(pad->pointCount(), 0);
    EXPECT_FALSE(pad->canConfirm());
}

TEST(SignaturePadModelTest, TheLastStoredValueWinsOverAnEarlierDecodingStillRunning)
{
    TechnicianWidgetsWorld world;
    auto pad = world.newPad(false);
    const QString picture = QStringLiteral("data:image/png;base64,") +
                            QString::fromLatin1(pngOf(QSize(12, 6), Qt::black).toBase64());
    // Its size differs from the first picture's, so the size at the end tells which value won.
    const QString wider = QStringLiteral("data:image/png;base64,") +
                          QString::fromLatin1(pngOf(QSize(40, 8), Qt::black).toBase64());
    const struct {
        const char *name;
        QStringList values; // set one after the other, without waiting
        bool signedAtEnd;
        QSize size;
    } cases[] = {
        {"a picture, then cleared", {picture, QString()}, false, QSize()},
        {"a picture, then another", {picture, wider}, true, QSize(40, 8)},
        {"a picture, then a file that is gone", {picture, world.signatureFile(false)}, false, QSize()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case without a picture, so nothing is carried over from the case before.
        pad->setSavedSignature(QString());
        for (const QString &value : c.values) {
            pad->setSavedSignature(value);
        }
        // Long enough for every decoding started to end.
        QTest::qWait(200);
        EXPECT_EQ(pad->hasSignature(), c.signedAtEnd);
        // A pad without a picture returns a null image of 0 by 0, while the invalid QSize() of the
        // case is -1 by -1, hence the replacement.
        EXPECT_EQ(pad->signatureImage().size(), c.size.isValid() ? c.size : QSize(0, 0));
    }
}

TEST(SignaturePadModelTest, StrokesEnableConfirmAndReportTheirStartAndEnd)
{
    TechnicianWidgetsWorld world;
    auto pad = world.newPad(true);
    QSignalSpy started(pad.get(), &SignaturePadModel::strokeStarted);
    QSignalSpy ended(pad.get(), &SignaturePadModel::strokeEnded);
    EXPECT_FALSE(pad->canConfirm());
    pad->beginStroke(QPointF(3, 4));
    EXPECT_EQ(started.count(), 1);
    // One point is enough to confirm, even before the stroke has ended.
    EXPECT_TRUE(pad->canConfirm());
    pad->extendStroke(QPointF(3, 4)); // the same position adds nothing
    pad->extendStroke(QPointF(8, 9));
    EXPECT_EQ(pad->pointCount(), 2);
    pad->endStroke();
    pad->endStroke();
    // The second endStroke finds no open stroke and must not report another end.
    EXPECT_EQ(ended.count(), 1);
    pad->extendStroke(QPointF(20, 20)); // after the end nothing is added
    EXPECT_EQ(pad->pointCount(), 2);
}

TEST(SignaturePadModelTest, ConfirmWritesTheRoleFileOnWhiteAndQueuesItOnce)
{
    for (const bool technician : {true, false}) {
        // A new world for each role, so the file and the queue row counted below come from this
        // save alone.
        TechnicianWidgetsWorld world;
        auto pad = world.newPad(technician);
        draw(*pad, {QPointF(10, 10), QPointF(80, 40), QPointF(120, 20)});
        QSignalSpy saved(pad.get(), &SignaturePadModel::saved);
        pad->confirm();
        // The flag must already be set when confirm returns, because it is what makes the second
        // press do nothing.
        EXPECT_TRUE(pad->saving());
        EXPECT_FALSE(pad->canConfirm());
        pad->confirm(); // pressed again while saving: nothing more
        ASSERT_TRUE(saved.wait(10000));
        EXPECT_FALSE(pad->saving());
        EXPECT_TRUE(pad->canConfirm()); // the strokes stay until the screen stores the path

        const QString file = world.signatureFile(technician);
        EXPECT_EQ(saved.first().first().toString(), file);
        const QImage written(file);
        ASSERT_FALSE(written.isNull());
        // Trimmed to the drawing and flattened onto white.
        EXPECT_EQ(written.size(), QImage::fromData(compressSignatureBytesNow(pad->exportPng())).size());
        // The lower left corner is away from the line and would be transparent in the export, so
        // opaque white proves the flattening.
        EXPECT_EQ(written.pixelColor(0, written.height() - 1), QColor(Qt::white));
        EXPECT_EQ(QDir(world.signaturesDir()).entryList(QDir::Files).size(), 1);

        // Lets the work started by the save finish before the queue is read.
        world.settle();
        const QList<PendingUpload> uploads = world.queuedUploads();
        ASSERT_EQ(uploads.size(), 1);
        EXPECT_EQ(uploads[0].bucketId, QStringLiteral("signatures"));
        EXPECT_EQ(uploads[0].localFilePath, file);
        EXPECT_EQ(uploads[0].remotePath, technician ? QStringLiteral("ACME/signatures/42_technician.png")
                                                    : QStringLiteral("ACME/signatures/42_client.png"));
        // Checked again after settling, so a late second save from the repeated press would show
        // here.
        EXPECT_EQ(saved.count(), 1);
        EXPECT_TRUE(world.uncaughtErrors.isEmpty())
            << world.uncaughtErrors.join(QLatin1Char('\n')).toStdString();
    }
}

TEST(SignaturePadModelTest, SigningAgainReplacesTheFileWholeAndKeepsOneQueueRow)
{
    TechnicianWidgetsWorld world;
    QDir().mkpath(world.signaturesDir());
    {
        // The old content is no picture, so the file can be read as an image later only if it was
        // replaced.
        QFile old(world.signatureFile(true));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older signature");
    }
    auto pad = world.newPad(true);
    for (int round = 0; round < 2; ++round) {
        // The strokes stay after a save. Without this the second round would add its line to the
        // first one instead of replacing it.
        pad->clear();
        draw(*pad, {QPointF(0, 0), QPointF(40.0 + 30 * round, 20)});
        QSignalSpy saved(pad.get(), &SignaturePadModel::saved);
        pad->confirm();
        ASSERT_TRUE(saved.wait(10000));
        EXPECT_FALSE(QImage(world.signatureFile(true)).isNull());
    }
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(world.signaturesDir()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("42_technician.png")});
    world.settle();
    // Two saves of the same file leave one row, so the later signature does not queue a second
    // upload.
    EXPECT_EQ(world.queuedUploads().size(), 1);
}

TEST(SignaturePadModelTest, AFailedSaveClearsTheFlagAndPassesTheFailureOn)
{
    TechnicianWidgetsWorld world;
    // Built by hand so that fetching the storage service throws, which makes the save fail. The
    // world is still needed, as it collects the uncaught error.
    SignaturePadModel pad(
        []() -> std::shared_ptr<SupabaseStorageService> { throw std::runtime_error("no file queue"); },
        TechnicianWidgetsWorld::kCompany, TechnicianWidgetsWorld::kInterventionId, true);
    QSignalSpy saving(&pad, &SignaturePadModel::savingChanged);
    QSignalSpy saved(&pad, &SignaturePadModel::saved);
    draw(pad, {QPointF(0, 0), QPointF(10, 10)});
    pad.confirm();
    // No saved signal comes after a failure, so the end of the save is read from the flag.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pad.saving(); }, 10000));
    // One change when saving starts and one when it ends.
    EXPECT_EQ(saving.count(), 2);
    EXPECT_EQ(saved.count(), 0);
    ASSERT_EQ(world.uncaughtErrors.size(), 1);
    EXPECT_TRUE(world.uncaughtErrors[0].contains(QStringLiteral("no file queue")));
    // The strokes survive the failure, so the user can confirm again without signing anew.
    EXPECT_TRUE(pad.canConfirm());
}

TEST(SignaturePadModelTest, APadThatGoesAwayDuringTheSaveIsLeftAlone)
{
    TechnicianWidgetsWorld world;
    auto pad = world.newPad(false);
    draw(*pad, {QPointF(0, 0), QPointF(30, 12)});
    pad->confirm();
    // The pad is destroyed while its save may still be running. The file and the upload must be
    // completed without it.
    pad.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(world.signatureFile(false)); }, 10000));
    world.settle();
    // The queue row may appear later than the file, so it gets a wait of its own.
    EXPECT_TRUE(QTest::qWaitFor([&] { return world.queuedUploads().size() == 1; }, 10000));
    EXPECT_TRUE(world.uncaughtErrors.isEmpty());
}

} // namespace
