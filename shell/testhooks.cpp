/*
 * Turns each notice of the clock into a line of text and appends it to a trace file, and answers
 * whether a fault is asked for at a named place. The environment steers both; the notices share
 * one writer, which does nothing when no file is named.
 */
#include "shell/testhooks.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QSize>

namespace orvanta::testhooks {

namespace {

void trace(const QByteArray &line)
{
    const QString path = qEnvironmentVariable("ORVANTA_TEST_TRACE");
    if (path.isEmpty())
        return;
    // Opened and closed again for each line, so a reader in another process finds the line as soon
    // as the notice returns.
    QFile file(path);
    if (file.open(QIODevice::Append | QIODevice::Text))
        file.write(line + '\n');
}

QByteArray size(const QSize &s)
{
    return QByteArray::number(s.width()) + ' ' + QByteArray::number(s.height());
}

} // namespace

bool faultRequested(const char *where)
{
    return qgetenv("ORVANTA_TEST_FAULT") == where;
}

void dateWritten(const QDateTime &now)
{
    trace("date " + now.toString(Qt::ISODate).toUtf8());
}

void widthRuleRests(const QSize &outer)
{
    trace("width rests " + size(outer));
}

void widthRuleAsks(const QSize &outer, int width)
{
    trace("width asks " + size(outer) + ' ' + QByteArray::number(width));
}

void widthRuleWaits()
{
    trace("width waits");
}

void widthRuleWaitsForStep()
{
    trace("width waits for a step");
}

void widthRuleUnanswered()
{
    trace("width unanswered");
}

void widthRulePhase(const QByteArray &phase)
{
    trace("phase " + phase);
}

void handsDrawn(const QSize &client)
{
    trace("hands " + size(client));
}

void menuWaitsForFocus()
{
    trace("menu waits for the focus");
}

void menuShown()
{
    trace("menu shown");
}

void menuHidden(bool reopens)
{
    trace(reopens ? "menu hidden, reopens" : "menu hidden");
}

} // namespace orvanta::testhooks
