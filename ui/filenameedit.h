#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// A one-line path field with a browse button at its right end (also Alt+Down).
// A picked path that holds a space is shown between double quotes; path()
// gives the text without them.
class FileNameEdit : public QWidget
{
    Q_OBJECT

public:
    explicit FileNameEdit(QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    void clear() { setText(QString()); }
    // The text without surrounding double quotes.
    QString path() const;
    QLineEdit *lineEdit() const { return m_edit; }

public slots:
    void browse();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_edit;
    QToolButton *m_button;
    QString m_lastFolder;
};
