/*
 * Checks which background and text colours the text view ends up with for light and dark tooltip
 * palettes. One test feeds colour pairs straight to ViewPalette::colours; the other makes the
 * whole application dark, builds a real view and reads the palettes of its two editors. The
 * application and tooltip palettes are global state, so they are saved once at the start and put
 * back after every test row.
 */
#include "ui/textview.h"
#include "ui/viewpalette.h"
#include "support/testmain.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolTip>

namespace {

// A dark desktop: light text on dark windows and a dark tooltip.
QPalette darkPalette()
{
    QPalette dark;
    // Without a colour group, setColor sets the role for the active, inactive and disabled groups
    // alike, so the dark colours hold whatever state a widget is in.
    for (auto [role, rgb] : {std::pair{QPalette::Window, 0x303030}, {QPalette::WindowText, 0xE0E0E0},
                             {QPalette::Base, 0x202020}, {QPalette::Text, 0xE0E0E0},
                             {QPalette::ToolTipBase, 0x2B2B2B}, {QPalette::ToolTipText, 0xE0E0E0},
                             {QPalette::Button, 0x353535}, {QPalette::ButtonText, 0xE0E0E0}})
        dark.setColor(role, QColor::fromRgb(rgb));
    return dark;
}

} // namespace

class TestViewPalette : public QObject
{
    Q_OBJECT

    QPalette m_appPalette;
    QPalette m_tooltipPalette;

private slots:
    void initTestCase()
    {
        m_appPalette = QApplication::palette();
        m_tooltipPalette = QToolTip::palette();
    }

    void cleanup()
    {
        // Runs after a failed row too, so the dark palettes cannot leak into the next test.
        QApplication::setPalette(m_appPalette);
        QToolTip::setPalette(m_tooltipPalette);
    }

    void colours_keepLightOrReplaceDark_data()
    {
        QTest::addColumn<QColor>("tooltipBase");
        QTest::addColumn<QColor>("paletteText");
        QTest::addColumn<QColor>("base");
        QTest::addColumn<QColor>("text");
        const QColor info = ViewPalette::lightInfoBackground;
        QTest::newRow("classic light") << QColor(0xFFFFE1) << QColor(Qt::black) << QColor(0xFFFFE1)
                                       << QColor(Qt::black);
        QTest::newRow("light, other colour kept") << QColor(0xFFFFDC) << QColor(0x202020)
                                                  << QColor(0xFFFFDC) << QColor(0x202020);
        QTest::newRow("dark tooltip, light text") << QColor(0x2B2B2B) << QColor(0xE0E0E0) << info
                                                  << QColor(Qt::black);
        // Black text would still read on this grey, but navy would not: by the WCAG formula its
        // ratio is about 4.05, under the 4.5 the test asks for, so the background has to be
        // replaced.
        QTest::newRow("mid grey is too dark for navy") << QColor(0x808080) << QColor(Qt::black)
                                                       << info << QColor(Qt::black);
        // Background and text are decided separately: the base is replaced here while the text,
        // already dark, stays.
        QTest::newRow("dark tooltip, dark text kept") << QColor(0x2B2B2B) << QColor(0x101010) << info
                                                      << QColor(0x101010);
    }

    void colours_keepLightOrReplaceDark()
    {
        QFETCH(QColor, tooltipBase);
        QFETCH(QColor, paletteText);
        QFETCH(QColor, base);
        QFETCH(QColor, text);
        const ViewPalette::Colours got = ViewPalette::colours(tooltipBase, paletteText);
        QCOMPARE(got.base, base);
        QCOMPARE(got.text, text);
        // The RTF's own navy and maroon read on whatever background results.
        QVERIFY(ViewPalette::contrast(QColor(0x000080), got.base) >= 4.5);
        QVERIFY(ViewPalette::contrast(QColor(0x800000), got.base) >= 4.5);
    }

    // Under a dark desktop palette both of the view's layouts show dark text
    // on the light info colour.
    void darkDesktop_viewStaysReadable()
    {
        // Both palettes are set before the view is built, so it starts out under the dark colours.
        // QToolTip keeps a palette of its own and needs its own call.
        QApplication::setPalette(darkPalette());
        QToolTip::setPalette(darkPalette());
        TextView view;
        const QList<QWidget *> editors{view.findChild<QPlainTextEdit *>(QStringLiteral("plainEditor")),
                                       view.findChild<QTextEdit *>(QStringLiteral("richEditor"))};
        for (QWidget *editor : editors) {
            QVERIFY(editor);
            const QPalette shown = editor->palette();
            // Naming the Active group keeps the check independent of the palette's current group.
            // The background must match exactly, while the text only has to reach the contrast.
            QCOMPARE(shown.color(QPalette::Active, QPalette::Base), ViewPalette::lightInfoBackground);
            QVERIFY(ViewPalette::contrast(shown.color(QPalette::Active, QPalette::Text),
                                          shown.color(QPalette::Active, QPalette::Base))
                    >= 4.5);
        }
    }
};

TALVIR_TEST_MAIN(TestViewPalette)
#include "tst_viewpalette.moc"
