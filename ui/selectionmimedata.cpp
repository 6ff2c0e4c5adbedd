#include "ui/selectionmimedata.h"

#include "document/documenthtml.h"
#include "document/documentrtf.h"
#include "document/documenttext.h"
#include "document/viewcontent.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <functional>
#include <limits>
#include <utility>

namespace {
const QString textFormat = QStringLiteral("text/plain");
const QString htmlFormat = QStringLiteral("text/html");
// RTF, for word processors: by its MIME names on X11 and Wayland, by the
// clipboard format's own name on Windows (Qt registers a name that is no
// MIME type as a clipboard format of that name).
#ifdef Q_OS_WIN
const QStringList rtfFormats{QStringLiteral("Rich Text Format")};
#else
const QStringList rtfFormats{QStringLiteral("text/rtf"), QStringLiteral("application/rtf")};
#endif

constexpr qint64 formSliceMs = 20;

qsizetype endOf(const QTextDocument &document)
{
    return document.characterCount() - 1;
}
} // namespace

SelectionMimeData::SelectionMimeData(std::shared_ptr<QTextDocument> document, qsizetype start,
                                     qsizetype length, ViewContent *content)
    : m_document(std::move(document)), m_start(start), m_length(length)
{
    // Decided once, against the end as it is now: with the end at 100, start 40 and length 60
    // follow the file's growth, while length 59 stays fixed.
    if (content && content->isLoading() && content->document() == m_document
        && start + length >= endOf(*m_document))
        m_loading = content;
}

SelectionMimeData::~SelectionMimeData() = default;

QStringList SelectionMimeData::formats() const
{
    return QStringList{textFormat, htmlFormat} + rtfFormats;
}

bool SelectionMimeData::hasFormat(const QString &mimeType) const
{
    return mimeType == textFormat || mimeType == htmlFormat || rtfFormats.contains(mimeType);
}

bool SelectionMimeData::covers(const QTextDocument *document, qsizetype start,
                               qsizetype length) const
{
    if (document != m_document.get() || start != m_start)
        return false;
    // m_length is out of date while the document grows, so reaching the present end is what
    // counts.
    if (m_loading && m_loading->isLoading() && m_loading->document() == m_document)
        return start + length >= endOf(*document);
    return length == m_length;
}

void SelectionMimeData::whenServed(QObject *context, std::function<void()> then) const
{
    if (m_serving == 0)
        QMetaObject::invokeMethod(context, std::move(then), Qt::QueuedConnection);
    else
        m_afterServing.emplace_back(context, std::move(then));
}

void SelectionMimeData::endServing() const
{
    if (--m_serving > 0)
        return;
    for (auto &[context, then] : std::exchange(m_afterServing, {}))
        if (context)
            QMetaObject::invokeMethod(context, std::move(then), Qt::QueuedConnection);
}

QVariant SelectionMimeData::retrieveData(const QString &mimeType, QMetaType type) const
{
    if (mimeType == textFormat)
        return builtText();
    if (mimeType == htmlFormat)
        return builtHtml();
    if (rtfFormats.contains(mimeType))
        return builtRtf();
    return QMimeData::retrieveData(mimeType, type);
}

// A range that runs on to the end of a file still being read gets the rest of
// the file first. The reading goes on from the event loop, as fast as it goes,
// while whoever asked waits here: the window goes on answering meanwhile.
void SelectionMimeData::completeRange() const
{
    if (!m_loading)
        return;
    ++m_serving;
    const auto readingMine = [this] {
        return m_loading && m_loading->isLoading() && m_loading->document() == m_document;
    };
    if (readingMine() && QCoreApplication::closingDown()) {
        m_loading->finishLoading();
    } else if (readingMine()) {
        QEventLoop wait;
        bool whole = false;
        // Another file shown meanwhile drops the wait: the snapshot keeps
        // what its document holds.
        QObject::connect(m_loading, &ViewContent::documentShown, &wait, &QEventLoop::quit);
        QObject::connect(m_loading, &ViewContent::documentRestored, &wait, &QEventLoop::quit);
        QObject::connect(m_loading, &QObject::destroyed, &wait, &QEventLoop::quit);
        m_loading->whenTextThrough(ViewContent::wholeText, &wait, [&] {
            whole = true;
            wait.quit();
        });
        if (!whole)
            wait.exec();
        // The program's end quits every event loop: the rest is read now.
        if (readingMine())
            m_loading->finishLoading();
    }
    m_loading.clear();
    m_length = endOf(*m_document) - m_start;
    endServing();
}

QString SelectionMimeData::builtText() const
{
    if (!m_textBuilt) {
        completeRange();
        m_text = DocumentText::text(*m_document, m_start, m_length);
        m_textBuilt = true;
    }
    return m_text;
}

// The HTML or RTF of a big selection takes a second and more: it is built a
// piece at a time while whoever asked waits here, the event loop turning
// between pieces.
template <class Builder>
void SelectionMimeData::buildInSlices(Builder &builder) const
{
    // At the program's end a clipboard manager takes the data over; the
    // event loop has ended, and the whole is built in one go.
    const qint64 sliceMs = QCoreApplication::closingDown() ? std::numeric_limits<qint64>::max()
                                                           : formSliceMs;
    if (builder.buildFor(sliceMs))
        return;
    QEventLoop wait;
    QTimer piece;
    QObject::connect(&piece, &QTimer::timeout, &wait, [&] {
        if (builder.buildFor(formSliceMs))
            wait.quit();
    });
    piece.start(0);
    wait.exec();
    // The program's end quits every event loop: the rest is built now.
    builder.buildFor(std::numeric_limits<qint64>::max());
}

QString SelectionMimeData::builtHtml() const
{
    if (!m_htmlBuilt) {
        ++m_serving;
        completeRange();
        DocumentHtml html(*m_document, m_start, m_length);
        buildInSlices(html);
        m_html = html.html();
        m_htmlBuilt = true;
        endServing();
    }
    return m_html;
}

QByteArray SelectionMimeData::builtRtf() const
{
    if (!m_rtfBuilt) {
        ++m_serving;
        completeRange();
        DocumentRtf rtf(*m_document, m_start, m_length);
        buildInSlices(rtf);
        m_rtf = rtf.rtf();
        m_rtfBuilt = true;
        endServing();
    }
    return m_rtf;
}
