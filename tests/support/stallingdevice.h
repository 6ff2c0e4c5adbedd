#pragma once

#include <QIODevice>
#include <QThread>

#include <algorithm>
#include <cstring>

// Hands out its bytes as a file does, but the read that reaches stallAt ends
// there and takes stallMs, as a disk or a network share that stalls for a
// moment: a reading that stops after some milliseconds has exactly the bytes
// before stallAt. The rest follows with the next read.
class StallingDevice : public QIODevice
{
public:
    StallingDevice(QByteArray data, qint64 stallAt, unsigned long stallMs = 200)
        : m_data(std::move(data)), m_stallAt(stallAt), m_stallMs(stallMs)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_data.size(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        qint64 end = std::min<qint64>(pos() + maxSize, m_data.size());
        if (!m_stalled && pos() < m_stallAt && end >= m_stallAt) {
            end = m_stallAt;
            m_stalled = true;
            QThread::msleep(m_stallMs);
        }
        const qint64 n = std::max<qint64>(end - pos(), 0);
        std::memcpy(data, m_data.constData() + pos(), size_t(n));
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_stallAt;
    unsigned long m_stallMs;
    bool m_stalled = false;
};
