#pragma once

#include <QtGlobal>

// The progress bar of an update: a transfer gets the range 0 .. expected size + 1000000 and
// moves with the bytes received; the installation steps after it add 450000, 450000 and 100000,
// which fill the reserved 1000000.
class UpdateProgress
{
public:
    static constexpr qint64 Reserve = 1000000;
    static constexpr qint64 ExtractStep = 450000;
    static constexpr qint64 OldFilesStep = 450000;
    static constexpr qint64 FinishStep = 100000;

    // A transfer starts; expected < 0 when the size is not known yet.
    void start(qint64 expected)
    {
        m_expected = qMax<qint64>(0, expected);
        m_received = 0;
        m_steps = 0;
    }
    // Bytes received so far and the size the server announced (< 0: unknown).
    void received(qint64 bytes, qint64 total)
    {
        if (total >= 0)
            m_expected = total;
        m_received = qMax<qint64>(0, bytes);
        m_expected = qMax(m_expected, m_received);
    }
    // The download is over: the bar stands at its size, whatever arrived.
    void downloaded() { m_received = m_expected; }
    void step(qint64 amount) { m_steps = qMin(Reserve, m_steps + amount); }

    qint64 maximum() const { return m_expected + Reserve; }
    qint64 value() const { return m_received + m_steps; }

private:
    qint64 m_expected = 0;
    qint64 m_received = 0;
    qint64 m_steps = 0;
};
