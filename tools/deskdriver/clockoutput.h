#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <mutex>
#include <thread>

// The clock's stderr, which it writes to a file of its own, sorted as it grows: what its logging
// categories tell of what it does (lines marked "@trace CATEGORY: "), without mark and category,
// into the trace; the rest into the file of its stderr. Every read of a file the driver makes
// first takes what the clock has written so far (drainNow), so that a line the clock wrote before
// an X request is in the trace before the driver looks at that request's answer; a thread keeps
// the two files current for the test scripts in between.
class ClockOutput
{
public:
    ClockOutput() = default;
    ~ClockOutput();
    ClockOutput(const ClockOutput &) = delete;
    ClockOutput &operator=(const ClockOutput &) = delete;

    // The one the driver reads its files through.
    static ClockOutput &instance();

    // Starts following `output`; false when it cannot be opened. Stops the one before.
    bool start(const QString &output, const QString &trace, const QString &errors);
    // Sorts what is in the pipe now.
    void drainNow();
    // Sorts what is left and stops.
    void stop();

private:
    void readLoop();
    void sortLocked(const char *data, long size);
    void writeLine(const QByteArray &line);

    std::mutex m_mutex;
    int m_fd = -1;
    int m_wake[2] = {-1, -1};
    QString m_trace;
    QString m_errors;
    QByteArray m_partial;
    std::thread m_reader;
    std::atomic<bool> m_stopping = false;
};
