/*
 * Follows a growing file from a background thread and deals its complete lines out to a trace file
 * and an error file. start() opens the source and a wake pipe before the thread runs. The thread
 * and other callers of drainNow() take the same mutex, so the read position of m_fd and the
 * unfinished line in m_partial advance together. stop() ends the thread first, drains once more,
 * writes a last line that has no newline and closes the descriptors.
 */
#include "clockoutput.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

const QByteArray kMark = "@trace ";

} // namespace

ClockOutput::~ClockOutput()
{
    stop();
}

ClockOutput &ClockOutput::instance()
{
    static ClockOutput output;
    return output;
}

bool ClockOutput::start(const QString &output, const QString &trace, const QString &errors)
{
    stop();
    const int fd = ::open(QFile::encodeName(output).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        ::close(fd);
        return false;
    }
    std::lock_guard lock(m_mutex);
    m_fd = fd;
    m_trace = trace;
    m_errors = errors;
    m_partial.clear();
    m_stopping = false;
    m_reader = std::thread(&ClockOutput::readLoop, this);
    return true;
}

void ClockOutput::drainNow()
{
    std::lock_guard lock(m_mutex);
    if (m_fd < 0)
        return;
    char buffer[16384];
    for (;;) {
        const long got = ::read(m_fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        sortLocked(buffer, got);
    }
}

void ClockOutput::stop()
{
    if (!m_reader.joinable())
        return;
    m_stopping = true;
    // The byte ends the poll at once; without it join() could wait out the rest of kLookMs.
    const char wake = 1;
    [[maybe_unused]] const auto woke = ::write(m_wake[1], &wake, 1);
    m_reader.join();
    drainNow();
    std::lock_guard lock(m_mutex);
    if (!m_partial.isEmpty())
        writeLine(std::exchange(m_partial, {}));
    for (int *fd : {&m_fd, &m_wake[0], &m_wake[1]}) {
        ::close(*fd);
        *fd = -1;
    }
}

void ClockOutput::readLoop()
{
    // A file is always readable: it is looked at every 50 ms, or at once when stopped.
    constexpr int kLookMs = 50;
    while (!m_stopping) {
        pollfd wake{m_wake[0], POLLIN, 0};
        const int woken = ::poll(&wake, 1, kLookMs);
        if (woken < 0 && errno != EINTR)
            return;
        if (woken > 0)
            return;
        drainNow();
    }
}

void ClockOutput::sortLocked(const char *data, long size)
{
    m_partial.append(data, size);
    qsizetype end;
    // A line cut by the end of a read stays in m_partial: "ab\ncd" writes "ab" and keeps "cd".
    while ((end = m_partial.indexOf('\n')) >= 0) {
        writeLine(m_partial.left(end));
        m_partial.remove(0, end + 1);
    }
}

void ClockOutput::writeLine(const QByteArray &line)
{
    QByteArray text = line;
    QString path = m_errors;
    if (line.startsWith(kMark)) {
        // "@trace orvanta.tick: hands 417 526" is "hands 417 526" in the trace.
        const qsizetype category = line.indexOf(": ", kMark.size());
        if (category > 0 && line.mid(kMark.size()).startsWith("orvanta.")) {
            text = line.mid(category + 2);
            path = m_trace;
        }
    }
    // Closed again after each line, so whoever opens the file once drainNow() has returned finds
    // the line there.
    QFile file(path);
    if (file.open(QIODevice::Append))
        file.write(text + '\n');
}
