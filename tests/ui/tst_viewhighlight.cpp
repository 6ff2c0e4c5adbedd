/*
 * Loads a generated dictionary of 400 lines into a TextView, highlights one word and scrolls
 * about, checking the marks at each stop. The expected ranges come from running MatchHighlight
 * over the whole text and converting its offsets to document positions through DocumentTextIndex.
 * After each move the matches that lie on the screen must be among highlightedRanges(), and what
 * is marked must be a real match and less than half of them all. The same steps run for plain text
 * and for RTF with tables, where offsets and positions differ.
 */
#include "document/documenttext.h"
#include "ui/matchhighlight.h"
#include "ui/textview.h"
#include "support/testmain.h"

#include <QBuffer>
#include <QScrollBar>
#include <QTextDocument>
#include <QtTest>

namespace {

using Range = std::pair<qsizetype, qsizetype>;

QByteArray hexEscaped(const QByteArray &cp1251)
{
    QByteArray out;
    for (char c : cp1251) {
        // char may be signed, so without the cast a byte such as 0xf1 would be negative and pass
        // for ASCII. From 0x80 up the hexadecimal form has two digits, as RTF wants: 0xf1 becomes
        // \'f1.
        if (uchar(c) < 0x80)
            out += c;
        else
            out += "\\'" + QByteArray::number(uchar(c), 16);
    }
    return out;
}

// "строка N слово" a line; in RTF a two-cell table after every tenth line,
// "слово" in each cell.
QByteArray dictionary(bool rich)
{
    const QByteArray word = "\xf1\xeb\xee\xe2\xee";   // слово
    const QByteArray line = "\xf1\xf2\xf0\xee\xea\xe0"; // строка
    // The code page and the font's character set both make the escaped bytes Windows-1251 letters.
    QByteArray bytes = rich ? "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fcharset204 Arial;}}\\f0\n"
                            : "";
    for (int i = 0; i < 400; ++i) {
        const QByteArray text = line + ' ' + QByteArray::number(i) + ' ' + word;
        if (!rich) {
            bytes += text + "\r\n";
            continue;
        }
        bytes += hexEscaped(text) + "\\par\n";
        if (i % 10 == 9)
            bytes += "\\trowd\\cellx2000\\cellx4000 " + hexEscaped(word) + "\\cell " + hexEscaped(word)
                     + " " + QByteArray::number(i) + "\\cell\\row\\pard\n";
    }
    return rich ? bytes + "}" : bytes;
}

QScrollBar *shownScrollBar(TextView &view)
{
    // The view's editors have scroll bars of their own, so only a visible one counts. Null means
    // none is shown yet.
    for (QScrollBar *bar : view.findChildren<QScrollBar *>()) {
        if (bar->isVisible() && bar->orientation() == Qt::Vertical)
            return bar;
    }
    return nullptr;
}

} // namespace

// The view marks the search window's matches on screen, in plain and rich
// text, wherever it is scrolled to.
class TestViewHighlight : public QObject
{
    Q_OBJECT

private slots:
    void marks_everyMatchOnScreen_data()
    {
        QTest::addColumn<bool>("rich");
        QTest::newRow("plain") << false;
        QTest::newRow("rich with tables") << true;
    }

    void marks_everyMatchOnScreen()
    {
        QFETCH(bool, rich);
        TextView view;
        view.resize(420, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(dictionary(rich));
        QVERIFY(buffer->open(QIODevice::ReadOnly));
        view.load(std::move(buffer), rich ? ReadingMode::RichText : ReadingMode::PlainText,
                  rich ? "d.rtf" : "d.txt");
        QTRY_VERIFY(!view.isLoading());
        QCOMPARE(view.isRich(), rich);
        view.setHighlight(SearchQuery{QStringLiteral("слово")});

        // Every match of the whole text, in document positions.
        const DocumentTextIndex &index = DocumentTextIndex::of(*view.document());
        QList<Range> all;
        for (const TextMatch &match : MatchHighlight::matchesBetween(
                 index.text(), 0, index.text().size(), SearchQuery{QStringLiteral("слово")})) {
            const qsizetype start = index.documentPosition(match.start);
            // The last character is converted and 1 added, because the offset after a word at a
            // cell's end may belong to a position beyond the table's marks.
            all.append({start, index.documentPosition(match.end() - 1) + 1 - start});
        }
        QVERIFY(all.size() >= 400);

        QScrollBar *bar = nullptr;
        // The moves below copy this pointer, so it must be found before they are made.
        QTRY_VERIFY((bar = shownScrollBar(view)) != nullptr);
        // In global coordinates, like the rectangles from characterRect().
        const QRect screen(view.mapToGlobal(QPoint(0, 0)), view.size());
        // The top, pages on, a jump to the middle, a page back, the end.
        const QList<std::function<void()>> moves = {
            [] {},
            [bar] { bar->triggerAction(QAbstractSlider::SliderPageStepAdd); },
            [bar] { bar->triggerAction(QAbstractSlider::SliderPageStepAdd); },
            [bar] { bar->setValue(bar->maximum() / 2); },
            [bar] { bar->triggerAction(QAbstractSlider::SliderPageStepSub); },
            [bar] { bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); },
            [bar] { bar->setValue(bar->maximum()); },
        };
        for (qsizetype step = 0; step < moves.size(); ++step) {
            moves[step]();
            QList<Range> onScreen;
            for (const Range &match : all) {
                const QRect at = view.characterRect(match.first);
                // Both corners must be inside, so a line cut off at the top or bottom edge is not
                // required to be marked.
                if (screen.contains(at.topLeft()) && screen.contains(at.bottomLeft()))
                    onScreen.append(match);
            }
            // With no match on the screen the check below would pass without testing anything.
            QVERIFY2(!onScreen.isEmpty(), qPrintable(QString::number(step)));
            // Marks may follow a scroll only after some events, so the ranges are read anew at
            // each try.
            QTRY_VERIFY2(std::all_of(onScreen.begin(), onScreen.end(),
                                     [&](const Range &match) {
                                         return view.highlightedRanges().contains(match);
                                     }),
                         qPrintable(QStringLiteral("step %1").arg(step)));
            // Only matches are marked, and not the whole text's.
            const QList<Range> marked = view.highlightedRanges();
            // The limit is 200 marks in plain text and 240 in RTF.
            QVERIFY(marked.size() < all.size() / 2);
            for (const Range &mark : marked)
                QVERIFY(all.contains(mark));
        }

        view.setHighlight({});
        // Without a wait: clearing the query must remove the marks at once.
        QVERIFY(view.highlightedRanges().isEmpty());
    }
};

TALVIR_TEST_MAIN(TestViewHighlight)
#include "tst_viewhighlight.moc"
