#pragma once

#include <QIODevice>

#include <algorithm>
#include <cstring>

// Hands out its bytes up to failAt, then reports a read error, as a disk or a
// network share may do halfway through a file.
class FailingDevice : public QIODevice
{
public:
    FailingDevice(QByteArray data, qint64 failAt) : m_data(std::move(data)), m_failAt(failAt)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_data.size(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (pos() >= m_failAt)
            return -1;
        const qint64 n = std::min(maxSize, std::min<qint64>(m_failAt, m_data.size()) - pos());
        std::memcpy(data, m_data.constData() + pos(), size_t(n));
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_failAt;
};
