#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// A fresh temporary folder that is the working directory for as long as it
// lives, as the program's own files are found there.
class WorkingFolder
{
public:
    WorkingFolder() : m_previous(QDir::currentPath()) { QDir::setCurrent(m_dir.path()); }
    ~WorkingFolder() { QDir::setCurrent(m_previous); }
    WorkingFolder(const WorkingFolder &) = delete;
    WorkingFolder &operator=(const WorkingFolder &) = delete;

    QString path() const { return m_dir.path(); }

    // Every entry, so that a file left behind shows.
    static QStringList entries()
    {
        return QDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

private:
    QString m_previous;
    QTemporaryDir m_dir;
};

// Stands for a file that is not there, in the tests' tables.
inline const QByteArray missingFile = "<missing>";

// Writes bytes to the file; missingFile writes nothing.
inline void writeFile(const QString &name, const QByteArray &bytes)
{
    if (bytes == missingFile)
        return;
    QFile file(name);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(name));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The file's bytes, or missingFile.
inline QByteArray readFile(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : missingFile;
}
