// Which of Qt's scale settings the process drops before Qt reads them, and what it says.

#include "shell/scalefactors.h"

#include <QString>
#include <QStringList>
#include <QTest>

#include <optional>

using namespace orvanta;

namespace {

// A null QString in the table stands for a variable that is not set.
std::optional<QString> setting(const QString &value)
{
    return value.isNull() ? std::nullopt : std::optional(value);
}

} // namespace

class TestScaleFactors : public QObject
{
    Q_OBJECT

private slots:
    void checkScaleSettings_data()
    {
        QTest::addColumn<QString>("scaleFactor");
        QTest::addColumn<QString>("screenScaleFactors");
        QTest::addColumn<bool>("dropScaleFactor");
        QTest::addColumn<bool>("dropScreenScaleFactors");
        // The start of each warning, in order.
        QTest::addColumn<QStringList>("warnings");

        const QString unset;
        const auto warnsOf = [](const char *variable, const QString &value) {
            return QStringList{QStringLiteral("%1=\"%2\" ignored: ").arg(variable, value)};
        };

        QTest::newRow("nothing set") << unset << unset << false << false << QStringList();
        // Set but blank, as `QT_SCALE_FACTOR= orvanta` clears it: nothing to say.
        QTest::newRow("blank") << ""
                               << " " << false << false << QStringList();

        for (const char *good : {"1", "2", " 2 ", "+1.5", "1.25", "8"})
            QTest::addRow("scale %s", good) << good << unset << false << false << QStringList();
        // Numbers Qt takes as they come, text it ignores without a word, and scales below 1,
        // at which Qt's painters cut every widget to a corner.
        for (const char *bad : {"0", "-0", "-1", "nan", "inf", "-inf", "1e308", "1000", "0.5",
                                "0.999", "8.001", "1e400", "2,5", "0x2", "garbage text"}) {
            QTest::addRow("scale %s", bad)
                << bad << unset << true << false << warnsOf("QT_SCALE_FACTOR", bad);
        }

        for (const char *good :
             {"2", "1;2", "DP-1=2;HDMI-1=1.5", "2;", ";", "0.5", "8", "name=with=equals=2"}) {
            QTest::addRow("screens %s", good) << unset << good << false << false << QStringList();
        }
        for (const char *bad :
             {"inf", "DP-1=inf", "2;nan", "DP-1=", "=", "DP-1", "2;0", "1e308", "1;9"}) {
            QTest::addRow("screens %s", bad)
                << unset << bad << false << true << warnsOf("QT_SCREEN_SCALE_FACTORS", bad);
        }

        // The two multiply; Qt raises a screen factor below 1 to 1.
        QTest::newRow("product of eight") << "2"
                                          << "4" << false << false << QStringList();
        QTest::newRow("product over eight")
            << "3"
            << "1;3" << false << true << warnsOf("QT_SCREEN_SCALE_FACTORS", "1;3");
        QTest::newRow("small screen factor counts as 1")
            << "8"
            << "0.5" << false << false << QStringList();
        QTest::newRow("dropped scale does not multiply")
            << "nan"
            << "8" << true << false << warnsOf("QT_SCALE_FACTOR", "nan");
        QTest::newRow("both wrong")
            << "0"
            << "inf" << true << true
            << warnsOf("QT_SCALE_FACTOR", "0") + warnsOf("QT_SCREEN_SCALE_FACTORS", "inf");
    }

    void checkScaleSettings()
    {
        QFETCH(QString, scaleFactor);
        QFETCH(QString, screenScaleFactors);
        QFETCH(bool, dropScaleFactor);
        QFETCH(bool, dropScreenScaleFactors);
        QFETCH(QStringList, warnings);

        const ScaleSettingsVerdict verdict =
            orvanta::checkScaleSettings(setting(scaleFactor), setting(screenScaleFactors));
        QCOMPARE(verdict.dropScaleFactor, dropScaleFactor);
        QCOMPARE(verdict.dropScreenScaleFactors, dropScreenScaleFactors);
        QCOMPARE(verdict.warnings.size(), warnings.size());
        for (qsizetype i = 0; i < warnings.size(); ++i)
            QVERIFY2(verdict.warnings[i].startsWith(warnings[i]), qPrintable(verdict.warnings[i]));
    }

    // The warning is one line on stderr whatever the value holds, and short enough to read.
    void warningIsOneReadableLine_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");

        QTest::newRow("line break") << QStringLiteral("1\n2") << QStringLiteral("\"1\\x0a2\"");
        QTest::newRow("escape") << QStringLiteral("\x1b[2J") << QStringLiteral("\"\\x1b[2J\"");
        QTest::newRow("long") << QString(500, u'9')
                              << QStringLiteral("\"%1...\"").arg(QString(60, u'9'));
    }

    void warningIsOneReadableLine()
    {
        QFETCH(QString, value);
        QFETCH(QString, shown);

        for (const bool screens : {false, true}) {
            const ScaleSettingsVerdict verdict =
                screens ? orvanta::checkScaleSettings(std::nullopt, value)
                        : orvanta::checkScaleSettings(value, std::nullopt);
            QCOMPARE(verdict.warnings.size(), 1);
            const QString &line = verdict.warnings.front();
            QVERIFY2(line.contains(u'=' + shown + u' '), qPrintable(line));
            for (const QChar c : line)
                QVERIFY2(c.isPrint(), qPrintable(line));
        }
    }
};

QTEST_GUILESS_MAIN(TestScaleFactors)
#include "tst_scalefactors.moc"
