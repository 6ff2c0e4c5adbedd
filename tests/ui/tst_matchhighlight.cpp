/*
 * Checks which stretches of a text count as matches for a search query, and that the colour
 * painted behind them is visible on its base colour. The table-driven tests pair a `_data` slot
 * with the test of the same name, which Qt Test runs once for each row. Expected matches are
 * written as start and length, not start and end, counted in UTF-16 units from the start of the
 * whole text, even when the range begins later.
 */
#include "ui/matchhighlight.h"
#include "support/testmain.h"

#include <QtTest>

using Ranges = QList<std::pair<qsizetype, qsizetype>>;

class TestMatchHighlight : public QObject
{
    Q_OBJECT

private slots:
    // The matches that overlap [from, to), by the search's rules.
    void matchesBetween_findsWhatTheSearchFinds_data()
    {
        // Each row below streams its values in this column order, and the test fetches them by
        // these names. Value types must match the column too, hence qsizetype(0): a bare 0 would
        // be an int.
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("from");
        QTest::addColumn<qsizetype>("to");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<bool>("lineStart");
        QTest::addColumn<Ranges>("matches");
        const QString cats = QStringLiteral("кот Кот\nкотёл КОТ");
        // In cats the line break is at 7, so the matches start at 0, 4, 8 and 14.
        QTest::newRow("any case") << cats << qsizetype(0) << cats.size() << "кот" << false << false
                                  << false << Ranges{{0, 3}, {4, 3}, {8, 3}, {14, 3}};
        QTest::newRow("match case") << cats << qsizetype(0) << cats.size() << "Кот" << true << false
                                    << false << Ranges{{4, 3}};
        // The match at 8 drops out because it runs on into "ёл".
        QTest::newRow("whole word") << cats << qsizetype(0) << cats.size() << "кот" << false << true
                                    << false << Ranges{{0, 3}, {4, 3}, {14, 3}};
        QTest::newRow("line start") << cats << qsizetype(0) << cats.size() << "кот" << false << false
                                    << true << Ranges{{0, 3}, {8, 3}};
        // Ё and ё are one letter in two cases, but "елка" at 10 is spelt with another letter and
        // does not match.
        QTest::newRow("Ё and ё") << QStringLiteral("ЁЛКА ёлка елка") << qsizetype(0) << qsizetype(14)
                                 << "ёлка" << false << false << false << Ranges{{0, 4}, {5, 4}};
        // The range starts and ends inside matches: both overlap it.
        QTest::newRow("cut by the range") << cats << qsizetype(5) << qsizetype(9) << "кот" << false
                                          << false << false << Ranges{{4, 3}, {8, 3}};
        // Only a part of the text is looked at: the word edges still count.
        QTest::newRow("whole word near the range") << QStringLiteral("ааааа котик кот") << qsizetype(8)
                                                   << qsizetype(15) << "кот" << false << true << false
                                                   << Ranges{{12, 3}};
        // The "кот" at 7 overlaps the range but follows a space; the one at 11 follows the line
        // break at 10.
        QTest::newRow("line start near the range") << QStringLiteral("аааааа кот\nкот") << qsizetype(8)
                                                   << qsizetype(14) << "кот" << false << false << true
                                                   << Ranges{{11, 3}};
        // The range [1, 2) lies wholly inside the first match, which is reported whole.
        QTest::newRow("range between matches") << cats << qsizetype(1) << qsizetype(2) << "кот" << false
                                               << false << false << Ranges{{0, 3}};
        QTest::newRow("none") << cats << qsizetype(0) << cats.size() << "пёс" << false << false << false
                              << Ranges{};
        // An empty query gives no matches, rather than an empty one at every position.
        QTest::newRow("empty query") << cats << qsizetype(0) << cats.size() << "" << false << false
                                     << false << Ranges{};
    }

    void matchesBetween_findsWhatTheSearchFinds()
    {
        QFETCH(QString, text);
        QFETCH(qsizetype, from);
        QFETCH(qsizetype, to);
        QFETCH(QString, query);
        QFETCH(bool, caseSensitive);
        QFETCH(bool, wholeWord);
        QFETCH(bool, lineStart);
        QFETCH(Ranges, matches);
        // Pairs let whole lists be compared, so a wrong order or a repeated match fails as well.
        Ranges got;
        for (const TextMatch &match : MatchHighlight::matchesBetween(
                 text, from, to, SearchQuery{query, caseSensitive, wholeWord, lineStart}))
            got.append({match.start, match.length});
        QCOMPARE(got, matches);
    }

    // A range near the start of a long text looks at what is around it only.
    void matchesBetween_longText_looksAtTheRangeOnly()
    {
        QString text = QStringLiteral("слово ");
        text += QString(1000000, u'х');
        text += QStringLiteral(" слово");
        // The second "слово" starts at 1000007, far beyond the range's end at 10.
        const auto matches = MatchHighlight::matchesBetween(text, 0, 10, SearchQuery{"слово"});
        QCOMPARE(matches.size(), 1);
        // A failed QCOMPARE returns from the test, so first() is not reached on an empty list.
        QCOMPARE(matches.first().start, 0);
    }

    void background_standsApartFromTheBase_data()
    {
        QTest::addColumn<QColor>("base");
        QTest::newRow("the view's pale yellow") << QColor(0xffffe1);
        QTest::newRow("white") << QColor(Qt::white);
        QTest::newRow("dark") << QColor(0x2b2b2b);
    }

    void background_standsApartFromTheBase()
    {
        QFETCH(QColor, base);
        const QColor mark = MatchHighlight::background(base);
        // Sums the differences of the three channels: 30 in each, or 90 in one, is just enough.
        const int distance = std::abs(mark.red() - base.red()) + std::abs(mark.green() - base.green())
                             + std::abs(mark.blue() - base.blue());
        QVERIFY2(distance >= 90, qPrintable(mark.name()));
    }
};

TALVIR_TEST_MAIN(TestMatchHighlight)
#include "tst_matchhighlight.moc"
