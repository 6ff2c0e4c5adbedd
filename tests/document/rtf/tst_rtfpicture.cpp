/*
 * Checks embedded pictures, from the bytes to the image in the document. One test reads a document
 * and follows a picture from its placeholder character to its format and on to the stored
 * resource. The others drive Rtf::Picture alone: words set its kind, goals and scales, data
 * arrives as hex text or as binary, and image() and shownSize() give the results. Pictures are
 * encoded while the test runs, so their size in pixels is known.
 */
#include "document/rtf/rtfpicture_p.h"
#include "support/rtfdocument.h"
#include "support/testmain.h"

#include <QBuffer>
#include <QImage>
#include <QtTest>

namespace {

// A 4 x 3 picture in the format named.
QByteArray encodedImage(const char *format)
{
    // The sides differ, so an image with width and height exchanged would not pass the size
    // checks.
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace

class TestRtfPicture : public QObject
{
    Q_OBJECT

private slots:
    void picture_png_isImageWmfSkipped();
    void data_hexOrBinary_image_data();
    void data_hexOrBinary_image();
    void shownSize_goalAndScale_data();
    void shownSize_goalAndScale();
};

void TestRtfPicture::picture_png_isImageWmfSkipped()
{
    const auto document = read(fixture("picture.rtf"));
    // U+FFFC is the one character that stands for an inline image. The WMF picture leaves neither
    // such a character nor any of its data in the text.
    QCOMPARE(plainText(*document), u"before \uFFFC after\nskipped wmf"_qs);
    QTextCursor c = cursorAt(*document, u"\uFFFC"_qs);
    // A cursor reports the format of the character before its position, so it is moved to just
    // behind the image. Left in front of it, it would report the format of the space.
    c.setPosition(c.selectionEnd());
    QVERIFY(c.charFormat().isImageFormat());
    const QTextImageFormat image = c.charFormat().toImageFormat();
    // 1200 twips / 15 = 80 pixels, while the image itself is only 4 wide: the goal sets the shown
    // size and the data is not scaled.
    QCOMPARE(image.width(), 80.0); // \picwgoal1200
    QCOMPARE(image.height(), 60.0);
    // The image format holds only a name; the pixels are a resource of the document under that
    // name.
    const QVariant resource = document->resource(QTextDocument::ImageResource, QUrl(image.name()));
    QCOMPARE(resource.value<QImage>().size(), QSize(4, 3));
}

void TestRtfPicture::data_hexOrBinary_image_data()
{
    QTest::addColumn<int>("kind"); // the word naming the picture's kind
    QTest::addColumn<QByteArray>("hex"); // fed in pieces of 7 bytes
    QTest::addColumn<QByteArray>("binary");
    QTest::addColumn<bool>("shown");
    const QByteArray png = encodedImage("PNG");
    const QByteArray jpeg = encodedImage("JPEG");
    const int pngKind = int(Rtf::Word::PngBlip);
    // The break goes in at 33, an odd position, so it separates the two digits of one byte, which
    // must still be joined.
    QByteArray broken = png.toHex();
    broken.insert(33, "\r\n"); // line breaks in the hex are skipped
    QTest::newRow("png as hex, lines broken") << pngKind << broken << QByteArray() << true;
    QTest::newRow("png as upper-case hex") << pngKind << png.toHex().toUpper() << QByteArray() << true;
    QTest::newRow("jpeg as hex") << int(Rtf::Word::JpegBlip) << jpeg.toHex() << QByteArray() << true;
    QTest::newRow("png after bin") << pngKind << QByteArray() << png << true;
    QTest::newRow("other kinds not shown") << int(Rtf::Word::OtherBlip) << png.toHex() << QByteArray() << false;
    QTest::newRow("no kind named") << int(Rtf::Word::Unknown) << png.toHex() << QByteArray() << false;
    // 40 digits are 20 bytes, which end inside the PNG's header, so nothing can be decoded and the
    // image must be null.
    QTest::newRow("cut data") << pngKind << png.toHex().first(40) << QByteArray() << false;
    QTest::newRow("no data") << pngKind << QByteArray() << QByteArray() << false;
}

void TestRtfPicture::data_hexOrBinary_image()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, hex);
    QFETCH(QByteArray, binary);
    QFETCH(bool, shown);
    Rtf::Picture picture;
    // The kind goes in as a word, the way it comes in a file, and before any data.
    picture.word(Rtf::Word(kind), 0);
    // Pieces of 7 digits leave half a byte at the end of the first one, so the picture has to keep
    // a digit from one call to the next. The last piece may be shorter, and without hex the loop
    // does not run.
    for (qsizetype i = 0; i < hex.size(); i += 7)
        picture.hexText(QByteArrayView(hex).sliced(i, std::min<qsizetype>(7, hex.size() - i)));
    // For the hex rows this passes an empty array, which must not disturb the bytes already
    // collected.
    picture.binary(binary);
    const QImage image = picture.image();
    QCOMPARE(!image.isNull(), shown);
    if (shown)
        QCOMPARE(image.size(), QSize(4, 3));
}

void TestRtfPicture::shownSize_goalAndScale_data()
{
    QTest::addColumn<int>("widthGoal"); // twips; 0: none
    QTest::addColumn<int>("heightGoal");
    QTest::addColumn<int>("scaleX"); // per cent
    QTest::addColumn<int>("scaleY");
    QTest::addColumn<QSizeF>("size"); // of a picture of 40 x 30 pixels
    QTest::newRow("natural") << 0 << 0 << 100 << 100 << QSizeF(40, 30);
    QTest::newRow("goal") << 1200 << 900 << 100 << 100 << QSizeF(80, 60);
    // The scale applies to the goal: 80 x 50 % = 40 and 60 x 200 % = 120.
    QTest::newRow("goal scaled") << 1200 << 900 << 50 << 200 << QSizeF(40, 120);
    // Without a goal the scale applies to the picture's own pixels: 40 x 25 % = 10 and 30 x 10 % =
    // 3.
    QTest::newRow("natural scaled") << 0 << 0 << 25 << 10 << QSizeF(10, 3);
    // A scale out of range counts as 100 per cent; it is not cut to the nearest limit, which would
    // change the size.
    QTest::newRow("scales out of range ignored") << 0 << 0 << -5 << 20000 << QSizeF(40, 30);
    QTest::newRow("negative goal: natural") << -300 << 0 << 100 << 100 << QSizeF(40, 30);
}

void TestRtfPicture::shownSize_goalAndScale()
{
    QFETCH(int, widthGoal);
    QFETCH(int, heightGoal);
    QFETCH(int, scaleX);
    QFETCH(int, scaleY);
    QFETCH(QSizeF, size);
    Rtf::Picture picture;
    picture.word(Rtf::Word::PicWGoal, widthGoal);
    picture.word(Rtf::Word::PicHGoal, heightGoal);
    picture.word(Rtf::Word::PicScaleX, scaleX);
    picture.word(Rtf::Word::PicScaleY, scaleY);
    QCOMPARE(picture.shownSize(QSize(40, 30)), size);
}

TALVIR_TEST_MAIN(TestRtfPicture)
#include "tst_rtfpicture.moc"
