/*
 * Checks the model that lists search hits, the delegate that paints its rows, and the function
 * that pairs section names with files. The model tests add hits and failures in batches, then read
 * the rows back through the item roles, as a view would. The delegate test puts the model in a
 * real QListView and counts pixels of the highlight colour in a picture of it. A function ending
 * in _data fills the table for the test of the same name, which Qt Test runs once for each row.
 */
#include "common/linelist.h"
#include "ui/searchablesections.h"
#include "ui/matchhighlight.h"
#include "ui/searchhitdelegate.h"
#include "ui/searchhitlist.h"
#include "support/testmain.h"

#include <QImage>
#include <QListView>
#include <QtTest>

namespace {

SearchHit hit(int section, int line, const QString &lineText, qsizetype matchInLine, qsizetype length)
{
    SearchHit found;
    found.section = section;
    found.position = line * 100 + matchInLine;
    found.length = length;
    found.line = line;
    found.lineText = lineText;
    found.matchInLine = matchInLine;
    return found;
}

// Reads each row through index() and data(), top to bottom, so one comparison with the expected
// list covers the texts, their order and their number.
QStringList rowTexts(const SearchHitList &list, int role = Qt::DisplayRole)
{
    QStringList texts;
    for (int row = 0; row < list.rowCount(); ++row)
        texts << list.index(row).data(role).toString();
    return texts;
}

LineList lines(const QList<QByteArray> &items)
{
    return LineList(items);
}

} // namespace

// The class has no fields: each test builds the objects it needs, so a test can be run alone or in
// another order.
class TestSearchHitList : public QObject
{
    Q_OBJECT

private slots:
    // A hit reads "NAME: LINE: text", shown and spoken; a section that could
    // not be read gives its message in its place among the hits.
    void rows_hitsAndFailures_readNameLineAndText()
    {
        SearchHitList list;
        list.setSectionNames({"Музыка", "Пословицы", "Компьютер"});
        // The match is given as offset and length within the line alone: "до" starts at 7 in "и
        // нота до", and the name and line number in front do not count.
        list.addHits({hit(0, 12, "и нота до", 7, 2)});
        list.addFailure(1, "Cannot open file p.txt");
        list.addHits({hit(2, 3, "до свидания", 0, 2), hit(2, 40, "всё до конца", 4, 2)});
        const QStringList expected = {"Музыка: 12: и нота до", "Пословицы: Cannot open file p.txt",
                                      "Компьютер: 3: до свидания", "Компьютер: 40: всё до конца"};
        QCOMPARE(rowTexts(list), expected);
        QCOMPARE(rowTexts(list, Qt::AccessibleTextRole), expected);
        // The failure row counts as no hit, and section 2 counts once although it has two hits:
        // four rows, three hits, two sections.
        QCOMPARE(list.hitCount(), 3);
        QCOMPARE(list.sectionsWithHits(), 2);

        // The match's place in the row's text.
        const QModelIndex last = list.index(3);
        const QString text = last.data().toString();
        // Neither role gives the place in the whole text by itself. Here the sum has to be 19: 15
        // characters of "Компьютер: 40: " and the 4 before the match in the line.
        const qsizetype start = last.data(SearchHitList::PrefixLengthRole).toLongLong()
                                + last.data(SearchHitList::MatchStartRole).toLongLong();
        QCOMPARE(text.mid(start, last.data(SearchHitList::MatchLengthRole).toLongLong()), "до");

        // Row 1 is the failure, so it yields no hit and the number 0. Real hits are numbered from
        // 1 without the failures, which makes row 3 the third hit.
        QVERIFY(!list.hitAt(1));
        QCOMPARE(list.hitAt(2)->line, 3);
        QCOMPARE(list.hitNumber(3), 3);
        QCOMPARE(list.hitNumber(1), 0);

        list.clear();
        QCOMPARE(list.rowCount(), 0);
        QCOMPARE(list.hitCount(), 0);
    }

    // The list holds the first hits; its last row says how many there are,
    // and stays last when a failure comes after.
    void rows_moreHitsThanTheList_saySoInTheLastRow()
    {
        // The second argument is the number of hits the list may hold. The second batch below
        // crosses that limit in its middle: its first hit still gets a row, its second does not.
        SearchHitList list(nullptr, 3);
        list.setSectionNames({"A", "B"});
        list.addHits({hit(0, 1, "x", 0, 1), hit(0, 2, "x", 0, 1)});
        list.addHits({hit(1, 1, "x", 0, 1), hit(1, 2, "x", 0, 1)});
        list.addFailure(1, "Failed to Load Stream");
        // The totals come from outside, as the list cannot know of hits it was never given. From
        // here hitCount() answers 250, not the 3 rows held.
        list.finish(250, 2);
        // Three hits, the failure at row 3 and the closing row at 4.
        QCOMPARE(list.rowCount(), 5);
        QCOMPARE(list.index(3).data().toString(), QStringLiteral("B: Failed to Load Stream"));
        QCOMPARE(list.index(4).data().toString(),
                 QStringLiteral("Показаны первые 3 из 250: уточните запрос"));
        QCOMPARE(list.index(4).data(SearchHitList::KindRole).value<SearchHitList::Kind>(),
                 SearchHitList::Kind::Cut);
        QCOMPARE(list.hitCount(), 250);
        // Row 2 holds the last hit; the failure and the closing row after it are passed over, and
        // -1 says that no hit follows.
        QCOMPARE(list.hitRowFrom(2, 1), -1);
    }

    // Next and previous go from hit to hit over the rows that are none.
    void hitRowFrom_skipsRowsThatAreNoHits_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("expected");
        // Rows: hit, failure, hit, hit, failure.
        QTest::newRow("none chosen, next") << -1 << 1 << 0;
        // A row of -1 means that nothing is chosen: next then begins at the first hit, and
        // previous at the last one, which is row 3 because row 4 is a failure.
        QTest::newRow("none chosen, previous") << -1 << -1 << 3;
        QTest::newRow("over a failure") << 0 << 1 << 2;
        QTest::newRow("back over a failure") << 2 << -1 << 0;
        QTest::newRow("after the last") << 3 << 1 << -1;
        QTest::newRow("before the first") << 0 << -1 << -1;
    }

    void hitRowFrom_skipsRowsThatAreNoHits()
    {
        QFETCH(int, row);
        QFETCH(int, step);
        QFETCH(int, expected);
        SearchHitList list;
        list.setSectionNames({"A", "B", "C", "D"});
        // The expected numbers in the data function rest on this order of rows; change both
        // together.
        list.addHits({hit(0, 1, "x", 0, 1)});
        list.addFailure(1, "Failed to Load Stream");
        list.addHits({hit(2, 1, "x", 0, 1), hit(2, 5, "x", 0, 1)});
        list.addFailure(3, "Failed to Load Stream");
        QCOMPARE(list.hitRowFrom(row, step), expected);
    }

    // A row narrower than its line still shows the match, wherever it is in
    // the line: the line gives way at its start or its end.
    void delegate_longLine_keepsTheMatchInSight_data()
    {
        QTest::addColumn<qsizetype>("matchInLine");
        // The casts are needed: QFETCH asks for the column's exact type, and a plain 0 would be
        // stored as an int.
        QTest::newRow("at the start") << qsizetype(0);
        QTest::newRow("in the middle") << qsizetype(60);
        // The last place where three letters fit into a line of 120.
        QTest::newRow("at the end") << qsizetype(117);
    }

    void delegate_longLine_keepsTheMatchInSight()
    {
        QFETCH(qsizetype, matchInLine);
        QString line(120, u'х');
        // Three letters replace three, so the line keeps its 120 characters and the offset stays
        // right.
        line.replace(matchInLine, 3, QStringLiteral("кот"));
        SearchHitList list;
        list.setSectionNames({"Коты"});
        list.addHits({hit(0, 7, line, matchInLine, 3)});
        QListView view;
        view.setModel(&list);
        // A view does not own its delegate; the view as parent is what deletes it.
        view.setItemDelegate(new SearchHitDelegate(&view));
        view.resize(260, 60);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QImage shown = view.viewport()->grab().toImage();
        // Only pixels of exactly this colour are counted below, so letter edges blended with it do
        // not add to the sum.
        const QColor mark = MatchHighlight::background(view.palette().color(QPalette::Base));
        int marked = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x)
                marked += QColor(shown.pixel(x, y)) == mark;
        }
        // Asks for more than 20 pixels, so that a few stray ones do not pass for a visible match;
        // the count is printed on failure.
        QVERIFY2(marked > 20, qPrintable(QString::number(marked)));
    }

    // What the chooser can show: a name with a file, the last of a name
    // that repeats.
    void searchableSections_areThoseTheChooserShows_data()
    {
        QTest::addColumn<QList<QByteArray>>("names");
        QTest::addColumn<QList<QByteArray>>("files");
        QTest::addColumn<QStringList>("sections");
        QTest::newRow("paired") << QList<QByteArray>{"A", "B"} << QList<QByteArray>{"a", "b"}
                                << QStringList{"A:a", "B:b"};
        // The later "A" wins and keeps its own place, so the result begins with "B".
        QTest::newRow("a name twice") << QList<QByteArray>{"A", "B", "A"}
                                      << QList<QByteArray>{"a1", "b", "a2"}
                                      << QStringList{"B:b", "A:a2"};
        QTest::newRow("more names than files") << QList<QByteArray>{"A", "B", "C"}
                                               << QList<QByteArray>{"a", "b"}
                                               << QStringList{"A:a", "B:b"};
        // The third name has no file and drops out before it can replace the first "A", unlike the
        // repeat above.
        QTest::newRow("a repeat beyond the files") << QList<QByteArray>{"A", "B", "A"}
                                                   << QList<QByteArray>{"a", "b"}
                                                   << QStringList{"A:a", "B:b"};
        QTest::newRow("more files than names") << QList<QByteArray>{"A"}
                                               << QList<QByteArray>{"a", "b"}
                                               << QStringList{"A:a"};
        QTest::newRow("Windows-1251 name") << QList<QByteArray>{"\xcc\xf3\xe7\xfb\xea\xe0"}
                                           << QList<QByteArray>{"m.rtf"}
                                           << QStringList{"Музыка:m.rtf"};
    }

    void searchableSections_areThoseTheChooserShows()
    {
        QFETCH(QList<QByteArray>, names);
        QFETCH(QList<QByteArray>, files);
        QFETCH(QStringList, sections);
        QStringList got;
        for (const SearchSection &section : searchableSections(lines(names), lines(files)))
            got << section.name + u':' + QString::fromLatin1(section.path);
        // Name and path are joined for each section, so a wrong pairing shows up as well as a
        // wrong order or count.
        QCOMPARE(got, sections);
    }
};

TALVIR_TEST_MAIN(TestSearchHitList)
#include "tst_searchhitlist.moc"
