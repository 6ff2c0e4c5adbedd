#pragma once

#include <QWidget>

#include <functional>

class QFileDialog;
class QLineEdit;
class QToolButton;

// A one-line path field with a browse button at its right end (also Alt+Down)
// that opens the open-file dialog "Список": the system's own where the
// platform has one (Windows), Qt's own elsewhere. A picked path that holds a space is
// shown between double quotes; path() gives the text without them. The field
// takes no line break: a paste stops at the first one.
class FileNameEdit : public QWidget
{
    Q_OBJECT

public:
    explicit FileNameEdit(QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    void clear() { setText(QString()); }
    // The text without the double quotes around it, when it begins and ends with one.
    QString path() const;
    QLineEdit *lineEdit() const { return m_edit; }

    // Runs the prepared file dialog and returns its result; exec() unless a
    // test puts something else in its place.
    using DialogRunner = std::function<int(QFileDialog &dialog)>;
    void setDialogRunner(DialogRunner runner) { m_runDialog = std::move(runner); }

    // Which dialog browsing opens. System: the platform's own open-file
    // dialog, which Qt shows for a QFileDialog on Windows. Own: Qt's widget
    // dialog, the same on every Linux desktop, and what Qt shows anyway on a
    // platform without a native one (the offscreen platform of the tests).
    enum class DialogKind { System, Own };
    // This platform's: System on Windows, Own elsewhere.
    static DialogKind platformDialogKind();
    void setDialogKind(DialogKind kind) { m_dialogKind = kind; }

public slots:
    void browse();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void prepare(QFileDialog &dialog) const;
    QString folderOfPreviousPick() const;

    QLineEdit *m_edit;
    QToolButton *m_browseButton;
    QString m_previousPickFolder;
    DialogRunner m_runDialog;
    DialogKind m_dialogKind = platformDialogKind();
};
