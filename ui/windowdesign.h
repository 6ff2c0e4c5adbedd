#pragma once

#include <QFont>
#include <QString>

// The windows' design values, shared by the main window and its dialogs.

// The application's title: the main window's caption, and the caption of the
// error box and of the program's other own message boxes.
inline const QString applicationTitle = QStringLiteral("Тальвир");

// A face at a character height in pixels, as the designs give their fonts.
inline QFont designFont(const QString &family, int pixelHeight)
{
    QFont font(family);
    font.setPixelSize(pixelHeight);
    return font;
}

// A fixed-size dialog frame whose only border icon is the close box.
inline constexpr Qt::WindowFlags fixedDialogFlags = Qt::Dialog | Qt::CustomizeWindowHint
                                                    | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                                                    | Qt::MSWindowsFixedSizeDialogHint;
