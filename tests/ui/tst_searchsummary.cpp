/*
 * Checks the Russian texts that sum up a search: how many matches in how many sections, and which
 * match is chosen out of all. The table holds numbers on both sides of each change of word form.
 */
#include "ui/searchsummary.h"
#include "support/testmain.h"

#include <QtTest>

class TestSearchSummary : public QObject
{
    Q_OBJECT

private slots:
    // Matches take three forms by their last digit: 1, 2 to 4, and the rest. Sections need two,
    // "разделе" after 1, 21 or 101 and "разделах" otherwise. The two numbers are judged apart, as
    // in "4 совпадения в 1 разделе".
    void found_namesCountsInTheirPluralForms_data()
    {
        QTest::addColumn<qsizetype>("hits");
        QTest::addColumn<qsizetype>("sections");
        QTest::addColumn<QString>("summary");
        QTest::newRow("none") << qsizetype(0) << qsizetype(0) << "Не найдено";
        QTest::newRow("one in one") << qsizetype(1) << qsizetype(1) << "1 совпадение в 1 разделе";
        QTest::newRow("two") << qsizetype(2) << qsizetype(2) << "2 совпадения в 2 разделах";
        QTest::newRow("four") << qsizetype(4) << qsizetype(1) << "4 совпадения в 1 разделе";
        QTest::newRow("five") << qsizetype(5) << qsizetype(5) << "5 совпадений в 5 разделах";
        QTest::newRow("eleven") << qsizetype(11) << qsizetype(11) << "11 совпадений в 11 разделах";
        // Numbers ending in 11 to 14 break the last-digit rule: 14 takes "совпадений" where 4 and
        // 342 take "совпадения".
        QTest::newRow("twelve to fourteen") << qsizetype(14) << qsizetype(12) << "14 совпадений в 12 разделах";
        QTest::newRow("twenty") << qsizetype(20) << qsizetype(3) << "20 совпадений в 3 разделах";
        QTest::newRow("twenty-one") << qsizetype(21) << qsizetype(21) << "21 совпадение в 21 разделе";
        QTest::newRow("twenty-two") << qsizetype(22) << qsizetype(7) << "22 совпадения в 7 разделах";
        QTest::newRow("the example") << qsizetype(342) << qsizetype(7) << "342 совпадения в 7 разделах";
        // The exception looks at the last two digits, so 111 follows 11, while 101 below follows
        // 1.
        QTest::newRow("hundred and eleven") << qsizetype(111) << qsizetype(111) << "111 совпадений в 111 разделах";
        QTest::newRow("hundred and one") << qsizetype(101) << qsizetype(101) << "101 совпадение в 101 разделе";
        // Large numbers are written without separators between the thousands.
        QTest::newRow("thousands") << qsizetype(1000003) << qsizetype(20) << "1000003 совпадения в 20 разделах";
    }

    void found_namesCountsInTheirPluralForms()
    {
        QFETCH(qsizetype, hits);
        QFETCH(qsizetype, sections);
        QFETCH(QString, summary);
        QCOMPARE(SearchSummary::found(hits, sections), summary);
    }

    void chosen_namesNumberAmongAll()
    {
        QCOMPARE(SearchSummary::chosen(12, 342), QStringLiteral("12 из 342"));
    }
};

TALVIR_TEST_MAIN(TestSearchSummary)
#include "tst_searchsummary.moc"
