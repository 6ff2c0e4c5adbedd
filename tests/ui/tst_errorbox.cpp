/*
 * Exercises error reporting from two sides: guarded, which must end a handler at its first failing
 * step, report one text and return false, and ErrorBox::show, which must put up a real modal box.
 * A recorder installed before each test row diverts box texts into m_boxes, so failures can be
 * compared as strings without a window. The real-box test takes that recorder out first.
 */
#include "ui/errorbox.h"
#include "support/testmain.h"

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <new>

class TestErrorBox : public QObject
{
    Q_OBJECT

private:
    QStringList m_boxes;

private slots:
    void init()
    {
        m_boxes.clear();
        // The lambda holds this test object's pointer, so cleanup swaps in an empty recorder
        // before the object can go away.
        ErrorBox::setRecorder([this](const QString &text) { m_boxes << text; });
    }

    void cleanup() { ErrorBox::setRecorder({}); }

    // A handler's steps run in order; the first that fails ends them, and its
    // message is shown once, with the full-stop rule; what ran before stays.
    void guarded_stopsAtTheFailingStep_data()
    {
        QTest::addColumn<int>("failingStep"); // 0: none
        QTest::addColumn<bool>("outOfMemory");
        QTest::addColumn<QStringList>("ran");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("every step completes") << 0 << false << QStringList{"1", "2", "3"} << QStringList{};
        QTest::newRow("second step fails")
            << 2 << false << QStringList{"1"} << QStringList{"Cannot open file step2."};
        QTest::newRow("first step fails") << 1 << false << QStringList{} << QStringList{"Cannot open file step1."};
        QTest::newRow("out of memory") << 3 << true << QStringList{"1", "2"} << QStringList{"Out of memory."};
    }

    void guarded_stopsAtTheFailingStep()
    {
        QFETCH(int, failingStep);
        QFETCH(bool, outOfMemory);
        QFETCH(QStringList, ran);
        QFETCH(QStringList, boxes);
        QStringList done;
        const auto step = [&](int n) {
            if (n == failingStep) {
                // Carries no text for the user, so the expected "Out of memory." has to come from
                // guarded.
                if (outOfMemory)
                    throw std::bad_alloc();
                // Thrown without a full stop, while the expected box has one: "Cannot open file
                // step2" must be shown as "Cannot open file step2."
                throw Failure(QStringLiteral("Cannot open file step%1").arg(n));
            }
            // Reached only by a step that did not throw; with failingStep 2, done ends as {"1"}.
            done << QString::number(n);
        };
        const bool completed = guarded([&] {
            step(1);
            step(2);
            step(3);
        });
        QCOMPARE(completed, failingStep == 0);
        QCOMPARE(done, ran);
        QCOMPARE(m_boxes, boxes);
    }

    // The real box: the application's title, the stop icon, one "OK"; Ctrl+C
    // copies its text.
    void show_realBox()
    {
        ErrorBox::setRecorder({});
        QGuiApplication::clipboard()->clear();
        QString caption;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        int buttons = 0;
        // Queued before show, because show blocks until the box closes; the timer fires inside the
        // box's own event loop.
        QTimer::singleShot(0, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            caption = box->windowTitle();
            text = box->text();
            icon = box->icon();
            buttons = box->buttons().size();
            // The copy has to come before the click on OK, which closes the box.
            QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
            box->button(QMessageBox::Ok)->click();
        });
        ErrorBox::show(QStringLiteral("List index out of bounds (3)"));
        QCOMPARE(caption, QStringLiteral("Тальвир"));
        QCOMPARE(text, QStringLiteral("List index out of bounds (3)"));
        QCOMPARE(icon, QMessageBox::Critical);
        QCOMPARE(buttons, 1);
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
    }
};

TALVIR_TEST_MAIN(TestErrorBox)
#include "tst_errorbox.moc"
