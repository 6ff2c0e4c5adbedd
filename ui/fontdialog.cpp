#include "ui/fontdialog.h"

#include "settings/fontsettings.h"
#include "ui/windowplacement.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

struct NamedColor
{
    const char *name;
    QRgb rgb;
};

// The sixteen classic colours, in their usual order.
constexpr NamedColor classicColors[] = {
    {"Чёрный", 0x000000},
    {"Бордовый", 0x800000},
    {"Зелёный", 0x008000},
    {"Оливковый", 0x808000},
    {"Тёмно-синий", 0x000080},
    {"Фиолетовый", 0x800080},
    {"Сине-зелёный", 0x008080},
    {"Серый", 0x808080},
    {"Серебристый", 0xC0C0C0},
    {"Красный", 0xFF0000},
    {"Салатовый", 0x00FF00},
    {"Жёлтый", 0xFFFF00},
    {"Синий", 0x0000FF},
    {"Фуксия", 0xFF00FF},
    {"Голубой", 0x00FFFF},
    {"Белый", 0xFFFFFF},
};

QIcon swatch(const QColor &color)
{
    QPixmap pixmap(16, 12);
    pixmap.fill(color);
    return QIcon(pixmap);
}

// The row of the style nearest to a weight and slant among a family's styles:
// the slant first, then the weight; among equals a name that says "regular"
// ("Book", "Roman"...) before a condensed or other variant.
int nearestStyleRow(const QString &family, const QStringList &styles, int weight, bool italic)
{
    // Italic or oblique (QFontDatabase::italic() knows only the first).
    const auto slanted = [&](const QString &style) {
        return QFontDatabase::font(family, style, 12).style() != QFont::StyleNormal;
    };
    static const QStringList regularNames = {u"Regular"_qs, u"Normal"_qs, u"Book"_qs, u"Roman"_qs,
                                             u"Italic"_qs, u"Oblique"_qs, u"Bold"_qs,
                                             u"Bold Italic"_qs, u"Bold Oblique"_qs};
    int best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (int row = 0; row < styles.size(); ++row) {
        const QString &style = styles[row];
        const int distance = (slanted(style) != italic ? 100000 : 0)
                             + 2 * std::abs(QFontDatabase::weight(family, style) - weight)
                             + (regularNames.contains(style) ? 0 : 1);
        if (distance < bestDistance) {
            best = row;
            bestDistance = distance;
        }
    }
    return best;
}

// The face a font is drawn with: its own family when the machine has it, else
// the one the font matcher substitutes ("MS Sans Serif" is drawn in another).
QString drawnFamily(const QFont &font)
{
    return QFontDatabase::hasFamily(font.family()) ? font.family() : QFontInfo(font).family();
}

} // namespace

FontDialog::FontDialog(QWidget *parent, int ppi)
    : QDialog(parent)
    , m_ppi(ppi > 0 ? ppi : FontSettings::screenPpi())
    , m_font(QStringLiteral("MS Sans Serif"))
    , m_chooser(new QFontDialog(this))
    , m_colors(new QComboBox(this))
{
    setWindowTitle(QStringLiteral("Шрифт"));
    FontSettings::setHeight(m_font, -11);

    // Qt's own dialog as a plain child widget, without its buttons.
    m_chooser->setObjectName(QStringLiteral("fontChooser"));
    m_chooser->setWindowFlags(Qt::Widget);
    m_chooser->setSizeGripEnabled(false);
    m_chooser->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    // Escape inside the chooser would close only the chooser; it closes the
    // whole dialog instead, like Cancel.
    connect(m_chooser, &QDialog::rejected, this, [this] {
        m_chooser->setVisible(true);
        reject();
    });
    // Qt's chooser keeps the style name it had when the family changes, or
    // takes the first style of a family without it, so stepping through
    // families (picking, or typing a name letter by letter) could end on a bold
    // italic. Its lists are its family, style and size lists, in that order.
    const QList<QListView *> lists = m_chooser->findChildren<QListView *>();
    if (lists.size() == 3) {
        m_familyList = lists[0];
        m_styleList = lists[1];
        connect(m_familyList->selectionModel(), &QItemSelectionModel::currentChanged, this,
                &FontDialog::selectRegularStyle);
    }
    // Its fields are named by labels that a screen reader does not tie to
    // them: each edit and the list below it get the label's name. The edits
    // come in the lists' order.
    const QList<QLineEdit *> edits = m_chooser->findChildren<QLineEdit *>();
    const QStringList fieldNames = {QStringLiteral("Шрифт"), QStringLiteral("Начертание"),
                                    QStringLiteral("Размер")};
    for (qsizetype i = 0; i < fieldNames.size(); ++i) {
        if (i < edits.size())
            edits[i]->setAccessibleName(fieldNames[i]);
        if (lists.size() == 3)
            lists[i]->setAccessibleName(fieldNames[i]);
    }

    m_colors->setObjectName(QStringLiteral("colorList"));
    m_colors->addItem(QStringLiteral("Автоматический"), QColor());
    for (const NamedColor &named : classicColors) {
        const QColor color(named.rgb);
        m_colors->addItem(swatch(color), QString::fromUtf8(named.name), color);
    }
    auto *colorLabel = new QLabel(QStringLiteral("&Цвет:"), this);
    colorLabel->setBuddy(m_colors);

    auto *buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    m_cancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    m_apply = buttons->addButton(QStringLiteral("Применить"), QDialogButtonBox::ApplyRole);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, [this] {
        takeChoice();
        accept();
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_apply, &QPushButton::clicked, this, &FontDialog::takeChoice);

    auto *colorRow = new QHBoxLayout;
    colorRow->addWidget(colorLabel);
    colorRow->addWidget(m_colors);
    colorRow->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_chooser);
    layout->addLayout(colorRow);
    layout->addWidget(buttons);
}

bool FontDialog::run()
{
    showOwnFont();
    placeOnScreen();
    return exec() == QDialog::Accepted;
}

void FontDialog::showOwnFont()
{
    // The chooser works in points.
    QFont shown = m_font;
    shown.setFamily(drawnFamily(m_font));
    shown.setPointSize(std::max(1, FontSettings::size(m_font, m_ppi)));
    m_showingOwnFont = true;
    m_chooser->setCurrentFont(shown);
    m_showingOwnFont = false;
    // Qt's chooser matches a style by its name ("Normal" is not "Book").
    selectNearestStyle(m_font.weight(), m_font.italic());
    const int row = m_colors->findData(m_color);
    m_colors->setCurrentIndex(row >= 0 ? row : 0);
}

void FontDialog::takeChoice()
{
    const QFont chosen = m_chooser->currentFont();
    QFont font = m_font;
    FontSettings::setName(font, chosen.family());
    FontSettings::setSize(font, qRound(chosen.pointSizeF()), m_ppi);
    font.setWeight(chosen.weight());
    font.setStyle(chosen.style());
    font.setUnderline(chosen.underline());
    font.setStrikeOut(chosen.strikeOut());
    m_font = font;
    // The list opens at the dialog's own colour, so an untouched list keeps it.
    m_color = m_colors->currentData().value<QColor>();
}

void FontDialog::selectRegularStyle()
{
    if (!m_showingOwnFont)
        selectNearestStyle(QFont::Normal, false);
}

void FontDialog::selectNearestStyle(int weight, bool italic)
{
    if (!m_familyList || !m_styleList)
        return;
    const QModelIndex family = m_familyList->currentIndex();
    QAbstractItemModel *styles = m_styleList->model();
    if (!family.isValid() || styles->rowCount() == 0)
        return;
    QStringList names;
    for (int row = 0; row < styles->rowCount(); ++row)
        names.append(styles->index(row, 0).data().toString());
    const int row = nearestStyleRow(family.data().toString(), names, weight, italic);
    m_styleList->setCurrentIndex(styles->index(row, 0));
}

void FontDialog::placeOnScreen()
{
    adjustSize();
    const QWidget *owner = parentWidget() ? parentWidget()->window() : this;
    const QScreen *target = owner->screen();
    if (!target)
        return;
    move(WindowPlacement::centred(target->geometry(), size(), WindowPlacement::Height::UpperThird));
}
