#include "ui/richzoom.h"

#include "document/layoutpacer.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace {

// The device whose resolution a zoomed document's layout measures points
// in; a child of the document, found by its name (it has no meta-object of
// its own to be cast by).
constexpr char resolutionName[] = "talvirZoomResolution";

struct ZoomResolution : QObject
{
    using QObject::QObject;
    QImage device{1, 1, QImage::Format_RGB32};
    double factor = 1;
};

ZoomResolution *resolutionOf(const QTextDocument &document)
{
    return static_cast<ZoomResolution *>(
        document.findChild<QObject *>(QLatin1String(resolutionName), Qt::FindDirectChildrenOnly));
}

} // namespace

namespace RichZoom {

void setFactor(QTextDocument &document, double factor, int screenDpi)
{
    ZoomResolution *resolution = resolutionOf(document);
    if (factor == 1 && (!resolution || !LayoutPacer::existingLayout(document)))
        return;
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    if (factor == 1) {
        if (layout->paintDevice() != &resolution->device)
            return;
        resolution->factor = 1;
        layout->setPaintDevice(nullptr);
    } else {
        if (!resolution) {
            resolution = new ZoomResolution(&document);
            resolution->setObjectName(QLatin1String(resolutionName));
        } else if (resolution->factor == factor && layout->paintDevice() == &resolution->device) {
            return;
        }
        const int dotsPerMeter = qRound(screenDpi / 0.0254 * factor);
        resolution->device.setDotsPerMeterX(dotsPerMeter);
        resolution->device.setDotsPerMeterY(dotsPerMeter);
        resolution->factor = factor;
        layout->setPaintDevice(&resolution->device);
    }
    // Laid out again as after a change of font, in the pacer's slices (a
    // document marked dirty is laid out whole at once: 2.3 s on 2,000 tables).
    document.setDefaultFont(document.defaultFont());
}

double factor(const QTextDocument &document)
{
    const ZoomResolution *resolution = resolutionOf(document);
    const QAbstractTextDocumentLayout *layout = LayoutPacer::existingLayout(document);
    return resolution && layout && layout->paintDevice() == &resolution->device
        ? resolution->factor
        : 1;
}

Height estimatedHeight(const QTextDocument &document, double readShare)
{
    QAbstractTextDocumentLayout *layout = LayoutPacer::existingLayout(document);
    if (!layout)
        return {};
    const int laidOut = LayoutPacer::laidOutBlocks(document);
    // The last block laid out that has a place: a hidden one has none.
    QTextBlock last = document.findBlockByNumber(laidOut - 1);
    for (int back = 0; last.isValid() && !last.isVisible() && back < 64; ++back)
        last = last.previous();
    if (!last.isValid() || !last.isVisible() || last.layout()->lineCount() == 0)
        return {};
    const qreal height = layout->blockBoundingRect(last).bottom();
    if (height <= 0)
        return {};
    const bool whole = laidOut == document.blockCount();
    const double laidOutShare =
        whole ? 1 : double(last.position() + last.length()) / std::max(1, document.characterCount());
    const double share = laidOutShare * std::clamp(readShare, 0.0, 1.0);
    if (share <= 0)
        return {};
    return {height / share, whole && readShare >= 1};
}

} // namespace RichZoom
