/*
 * Checks the about box as a user and a screen reader meet it: the geometry, fonts and texts of its
 * widgets, its window flags and place on the screen, the keyboard, the ways it closes, and what it
 * tells accessibility. Tests of the box build their own, owned by a plain window that init shows
 * and cleanup destroys. Closing a box only queues its deletion, so the tests that close one flush
 * the deferred deletes and then look at a QPointer. Tests that depend on the focus first wait
 * until the box is the active window.
 */
#include "about/plaintextaccess.h"
#include "about/uabout1.h"

#include <QAccessible>

#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QWindow>

#include <memory>

namespace {

// Runs the deletions that WA_DeleteOnClose queued.
void flushDeferredDeletes()
{
    // The null receiver stands for every object. Such events otherwise wait for control to return
    // to an event loop; sent here, they make the deletion happen at a known point of the test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Tells the coloured tick of the OK button from its greyed form: one clearly green, nearly opaque
// pixel is enough.
bool hasStrongGreen(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Green must lead both red and blue by more than 60: (0, 128, 0) passes, while a grey
            // of (128, 128, 128) fails, since 128 is not above 188.
            if (c.alpha() > 200 && c.green() > c.red() + 60 && c.green() > c.blue() + 60)
                return true;
        }
    return false;
}

} // namespace

class TestAbout : public QObject
{
    Q_OBJECT

private:
    // Parent of every box newBox makes. Resetting it deletes the boxes still open, so a test may
    // return, or fail, without closing its own.
    std::unique_ptr<QWidget> m_owner;

    // A box owned by a shown stand-in for the clock window.
    TAboutBox1 *newBox() { return new TAboutBox1(m_owner.get(), TAboutBox1::readEmblem()); }

    // Shows the box and waits until it has the keyboard; false if it does not get it. The caller
    // checks the result: a failed check in here would only end this function, not the test.
    [[nodiscard]] static bool showActive(TAboutBox1 *box)
    {
        // Both waits below give up after their time limit and yield false, so a platform that
        // never activates the box fails the test and does not hang it.
        box->show();
        // The platform reports the activation later than qWaitForWindowActive may return.
        return QTest::qWaitForWindowActive(box)
               && QTest::qWaitFor([box] { return QApplication::activeWindow() == box; });
    }

private slots:
    // Runs before every test function, and again before each of its data rows.
    void init()
    {
        m_owner = std::make_unique<QWidget>();
        m_owner->resize(200, 200);
        m_owner->show();
        // The owner must have its native window before a box is shown over it: windowFrame
        // compares the box's transient parent with it. If this check fails, QtTest skips the test
        // function.
        QVERIFY(QTest::qWaitForWindowExposed(m_owner.get()));
    }

    // Runs after a failed test too, so the next one starts without leftover boxes.
    void cleanup()
    {
        // Deletes the remaining boxes at once, as children. The flush then takes any other object
        // still queued for deletion.
        m_owner.reset();
        flushDeferredDeletes();
    }

    // Each geometry is relative to the named container. ProgramIcon at (23, 18) in Panel1, itself
    // at (8, 8), therefore lies at (31, 26) in the box.
    void placedComponents_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("container");
        QTest::addColumn<QRect>("geometry");

        QTest::newRow("Panel1") << "Panel1"
                                << "AboutBox1" << QRect(8, 8, 281, 193);
        QTest::newRow("ProgramIcon") << "ProgramIcon"
                                     << "Panel1" << QRect(23, 18, 35, 43);
        QTest::newRow("Memo1") << "Memo1"
                               << "Panel1" << QRect(5, 110, 271, 76);
        QTest::newRow("OKButton") << "OKButton"
                                  << "AboutBox1" << QRect(111, 213, 77, 27);
    }

    void placedComponents()
    {
        QFETCH(QString, name);
        QFETCH(QString, container);
        QFETCH(QRect, geometry);

        TAboutBox1 *box = newBox();
        // The geometry is read once the box is active, so anything that moves or resizes a widget
        // on showing is caught.
        QVERIFY(showActive(box));
        const auto *widget = box->findChild<QWidget *>(name);
        QVERIFY(widget);
        // findChild searches the whole tree below the box, so the direct parent needs its own
        // check; without it the geometry could be right in the wrong container.
        QCOMPARE(widget->parentWidget()->objectName(), container);
        QCOMPARE(widget->geometry(), geometry);
    }

    void labels_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QPoint>("origin");
        QTest::addColumn<QString>("text");

        QTest::newRow("ProductName") << "ProductName" << QPoint(112, 16) << "Riziri Orvanta";
        QTest::newRow("Version") << "Version" << QPoint(138, 40) << "Version 1.1";
        QTest::newRow("Copyright")
            << "Copyright" << QPoint(48, 80) << QString::fromUtf8("Copyright \u00A9 1998 VUDIDO");
    }

    void labels()
    {
        QFETCH(QString, name);
        QFETCH(QPoint, origin);
        QFETCH(QString, text);

        TAboutBox1 *box = newBox();
        QVERIFY(showActive(box));
        // Searched from Panel1, so a label put straight into the box is not found.
        const auto *label = box->Panel1->findChild<QLabel *>(name);
        QVERIFY(label);
        QCOMPARE(label->text(), text);
        QCOMPARE(label->pos(), origin);
        QCOMPARE(label->height(), 13);
        QVERIFY(label->alignment() & Qt::AlignLeft);

        QVERIFY(label->font().bold());
        QCOMPARE(label->font().pixelSize(), 11);
        // Read through the label's own colour role, so the test holds whichever palette entry the
        // label paints its text with.
        QCOMPARE(label->palette().color(label->foregroundRole()), QColor(Qt::black));

        // Opaque, in the panel's own colour.
        QVERIFY(label->autoFillBackground());
        QCOMPARE(label->palette().color(label->backgroundRole()),
                 box->Panel1->palette().color(QPalette::Button));

        // Neither clipped nor padded.
        const int advance = QFontMetrics(label->font()).horizontalAdvance(text);
        // Two pixels of slack either way: a text 90 pixels wide accepts a label of 88 to 92.
        QVERIFY2(qAbs(label->width() - advance) <= 2,
                 qPrintable(QStringLiteral("width %1, text %2").arg(label->width()).arg(advance)));
    }

    // A text set before the box is shown and one set while it is visible reach the label at
    // different moments, and its width must follow in both cases.
    void productNameFollowsItsText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("setWhileShown");

        QTest::newRow("longer, set before show") << "Zovodivazora Orvanta" << false;
        QTest::newRow("longer, set while shown") << "Zovodivazora Orvanta" << true;
        QTest::newRow("shorter, set while shown") << "Riz" << true;
    }

    void productNameFollowsItsText()
    {
        QFETCH(QString, text);
        QFETCH(bool, setWhileShown);

        TAboutBox1 *box = newBox();
        QLabel *label = box->ProductName;
        // The width for the text the box is built with, taken before anything changes it.
        const int declaredWidth = label->width();
        if (setWhileShown)
            QVERIFY(showActive(box));
        label->setText(text);
        if (!setWhileShown)
            QVERIFY(showActive(box));
        // Lets a resize that was posted by the change of text run before the label is measured.
        QCoreApplication::processEvents();

        // The top-left corner and the height stay as declared; only the right edge may move.
        QCOMPARE(label->pos(), QPoint(112, 16));
        QCOMPARE(label->height(), 13);
        const int advance = QFontMetrics(label->font()).horizontalAdvance(text);
        QVERIFY2(qAbs(label->width() - advance) <= 2,
                 qPrintable(QStringLiteral("width %1, text %2").arg(label->width()).arg(advance)));
        // The built-in product name has 14 characters. The longer text has 20, so the label must
        // have grown; the shorter has 3, so it must not have.
        QCOMPARE(label->width() > declaredWidth, text.size() > 14);
    }

    void boxAndFonts()
    {
        // The box is never shown here: all of this must hold as soon as it is constructed.
        TAboutBox1 *box = newBox();
        QCOMPARE(box->objectName(), QStringLiteral("AboutBox1"));
        QCOMPARE(box->windowTitle(), QStringLiteral("A propos"));
        QCOMPARE(box->font().pixelSize(), 13);
        QVERIFY(!box->font().bold());
        QCOMPARE(box->Memo1->font().pixelSize(), 13);
        QCOMPARE(box->palette().color(box->backgroundRole()),
                 box->palette().color(QPalette::Button));

        QCOMPARE(box->OKButton->text(), QStringLiteral("OK"));
        QVERIFY(box->OKButton->font().bold());
        QCOMPARE(box->OKButton->font().pixelSize(), 11);
        // QPushButton answers Enter and Return only as a default or auto-default button;
        // closesAndFreesItself sends both keys to it.
        QVERIFY(box->OKButton->isDefault());
    }

    void memo()
    {
        TAboutBox1 *box = newBox();
        // The line layouts and cursor rectangles read below depend on the memo's real width, so
        // the box is shown first.
        QVERIFY(showActive(box));
        QPlainTextEdit *memo = box->Memo1;
        QVERIFY(!memo->isReadOnly());
        QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

        const QStringList lines = memo->toPlainText().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0], QStringLiteral(" "));
        QCOMPARE(lines[1], QStringLiteral(" "));
        // The wording of this line is left open; only its presence, with more than 10 characters,
        // is required.
        QVERIFY(lines[2].trimmed().size() > 10);
        // Checks the shape of the address and not its letters: lower-case letters on both sides of
        // the at sign, nothing before or after.
        QVERIFY2(QRegularExpression(QStringLiteral("^[a-z]+@[a-z]+\\.example$"))
                     .match(lines[3])
                     .hasMatch(),
                 qPrintable(lines[3]));

        // Without scroll bars the four lines must all show, none of them wrapped.
        for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next())
            QVERIFY2(block.layout()->lineCount() == 1, qPrintable(block.text()));
        // textCursor() returns a copy, so moving it to the end leaves the memo's own caret alone.
        QTextCursor end = memo->textCursor();
        end.movePosition(QTextCursor::End);
        // The rectangle is in viewport coordinates, whose last visible row is height - 1; a bottom
        // equal to the height would already be cut off.
        QVERIFY(memo->cursorRect(end).bottom() < memo->viewport()->height());
    }

    // Where a screen reader's questions about the text land: the unit at an offset, its line
    // break included in a line, the end of the text a place of its own.
    void unitsOfText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QAccessible::TextBoundaryType>("type");
        QTest::addColumn<QString>("unit");
        // The first two lines take offsets 0 to 3, the third starts at 4 and has its break at 21,
        // the last starts at 22, and the end is 44.
        const QString memo = QStringLiteral(" \n \nGratuit ! Lingots\ncontact@vudido.example");
        const int end = int(memo.size());
        QTest::newRow("a character") << memo << 4 << QAccessible::CharBoundary << "G";
        QTest::newRow("no character at the end") << memo << end << QAccessible::CharBoundary << "";
        QTest::newRow("a word from its middle")
            << memo << 6 << QAccessible::WordBoundary << "Gratuit";
        // Offset 42 lies in the last seven characters, 37 to 43: the full stop before them parts
        // the words.
        QTest::newRow("the last word, from inside it")
            << memo << end - 2 << QAccessible::WordBoundary << "example";
        QTest::newRow("no word at the end") << memo << end << QAccessible::WordBoundary << "";
        QTest::newRow("no sentence at the end")
            << memo << end << QAccessible::SentenceBoundary << "";
        QTest::newRow("a line with its break")
            << memo << 4 << QAccessible::LineBoundary << "Gratuit ! Lingots\n";
        QTest::newRow("a line of a space") << memo << 0 << QAccessible::LineBoundary << " \n";
        // Unlike a character, word or sentence, a line does exist at the end of the text: the one
        // a caret there stands on.
        QTest::newRow("the last line, at the end")
            << memo << end << QAccessible::LineBoundary << "contact@vudido.example";
        // Offset 2 is the length of this text. The break belongs to the line before, so the line
        // at the end is empty.
        QTest::newRow("an empty line after a last break")
            << QStringLiteral("a\n") << 2 << QAccessible::LineBoundary << "";
        // 49 is taken as 44, where there is no word.
        QTest::newRow("past the end is the end")
            << memo << end + 5 << QAccessible::WordBoundary << "";
        // -3 is taken as 0, where the first line's space stands.
        QTest::newRow("before the start is the start")
            << memo << -3 << QAccessible::CharBoundary << " ";
        // Without a boundary type the unit is the whole text, wherever the offset falls.
        QTest::newRow("all of it") << memo << 9 << QAccessible::NoBoundary << memo;
        QTest::newRow("an empty text") << QString() << 0 << QAccessible::LineBoundary << "";
    }

    void unitsOfText()
    {
        QFETCH(QString, text);
        QFETCH(int, offset);
        QFETCH(QAccessible::TextBoundaryType, type);
        QFETCH(QString, unit);
        // The second value is the position just past the unit: the word around offset 6 runs from
        // 4 to 11, so mid takes 7 characters from 4.
        const auto [start, end] = orvanta::unitAt(text, offset, type);
        QCOMPARE(text.mid(start, end - start), unit);
    }

    // The memo's accessible text at its end, where a caret there stands, and past it: no warning,
    // and an answer (Qt's own interface searched for the word there forever).
    void memoReadToItsEnd()
    {
        TAboutBox1 *box = newBox();
        box->show();
        QAccessibleTextInterface *text =
            QAccessible::queryAccessibleInterface(box->Memo1)->textInterface();
        QVERIFY(text);
        // The pattern matches any message with a character in it, so every warning from here to
        // the end of the test fails it.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        const int count = text->characterCount();
        // QTextDocument counts one character more than the plain text, for its closing paragraph
        // separator. The interface must leave that one out, or its end would lie past the text a
        // reader gets.
        QCOMPARE(count, int(box->Memo1->toPlainText().size()));
        int start = -1;
        int end = -1;
        QCOMPARE(text->textAtOffset(count, QAccessible::WordBoundary, &start, &end), QString());
        // Before the end comes the last word itself, since the end is a place of its own and
        // belongs to no word.
        QCOMPARE(text->textBeforeOffset(count, QAccessible::WordBoundary, &start, &end),
                 QStringLiteral("example"));
        QCOMPARE(text->textAfterOffset(count + 1, QAccessible::CharBoundary, &start, &end),
                 QString());
        QCOMPARE(text->textAtOffset(count, QAccessible::LineBoundary, &start, &end),
                 QStringLiteral("contact@vudido.example"));
        // Nothing is drawn at the end, so the rectangle has no width, but it keeps a height so
        // that the caret there still has a place on the screen.
        QCOMPARE(text->characterRect(count).width(), 0);
        QVERIFY(text->characterRect(count).height() > 0);
        // The range reaches three past the end and is cut there, which leaves the last seven
        // characters.
        QCOMPARE(text->text(count - 7, count + 3), QStringLiteral("example"));
    }

    // Orca announces a dialog by its labels of three words or more: the product line is read
    // with its version, whatever the product's name.
    void productLineReadWithItsVersion()
    {
        TAboutBox1 *box = newBox();
        box->ProductName->setText(QStringLiteral("Zovodivazora Orvanta"));
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box));
        // The same interface is asked again after the second change of text, so it must work its
        // name out from the labels as they are then.
        QAccessibleInterface *line = QAccessible::queryAccessibleInterface(box->ProductName);
        QCOMPARE(line->text(QAccessible::Name),
                 QStringLiteral("Zovodivazora Orvanta, Version 1.1"));
        box->ProductName->setText(QStringLiteral("Autre"));
        // Retries while events run, so the name may follow the label a little later than setText
        // returns.
        QTRY_COMPARE(line->text(QAccessible::Name), QStringLiteral("Autre, Version 1.1"));
    }

    void emblem()
    {
        TAboutBox1 *box = newBox();
        const QPixmap emblem = box->ProgramIcon->pixmap();
        QVERIFY(!emblem.isNull());
        // The same size as ProgramIcon's geometry in placedComponents_data, so the picture fills
        // the label without scaling.
        QCOMPARE(emblem.size(), QSize(35, 43));
        QVERIFY(!box->ProgramIcon->hasScaledContents());
    }

    void okGlyph()
    {
        TAboutBox1 *box = newBox();
        const QIcon icon = box->OKButton->icon();
        QCOMPARE(box->OKButton->iconSize(), QSize(18, 18));
        const QImage normal = icon.pixmap(QSize(18, 18)).toImage();
        // QIcon hands out a smaller pixmap when it has none as large as asked, and does not
        // enlarge one, so the size must be checked too.
        QCOMPARE(normal.size(), QSize(18, 18));
        // Two opposite corners must be fully transparent, so that the button shows through around
        // the glyph.
        QCOMPARE(normal.pixelColor(0, 0).alpha(), 0);
        QCOMPARE(normal.pixelColor(17, 17).alpha(), 0);
        QVERIFY(hasStrongGreen(normal));
        // The disabled form must have lost its colour; the check above proves that the normal one
        // has it.
        QVERIFY(!hasStrongGreen(icon.pixmap(QSize(18, 18), QIcon::Disabled).toImage()));
    }

    void windowFrame()
    {
        TAboutBox1 *box = newBox();
        const Qt::WindowFlags flags = box->windowFlags();
        QCOMPARE(box->windowType(), Qt::Dialog);
        QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(flags.testFlag(Qt::WindowTitleHint));
        QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowContextHelpButtonHint));
        // Equal minimum and maximum sizes are what keep the user from resizing the box.
        QCOMPARE(box->minimumSize(), QSize(298, 250));
        QCOMPARE(box->maximumSize(), QSize(298, 250));
        QVERIFY(!box->isModal());

        QVERIFY(showActive(box));
        QCOMPARE(box->size(), QSize(298, 250));
        // Asked of the native window as well, since the widget's flags alone do not show what the
        // window was created with.
        QVERIFY(box->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
        // A transient of the clock window, which keeps it off the task bar.
        QCOMPARE(box->parentWidget(), m_owner.get());
        QCOMPARE(box->windowHandle()->transientParent(), m_owner->windowHandle());
    }

    void centredOnScreenWhenFirstShown()
    {
        TAboutBox1 *box = newBox();
        QVERIFY(showActive(box));
        // The full screen and not the part free of task bars: the box is centred on the former.
        const QRect screen = box->screen()->geometry();
        const QRect frame = box->frameGeometry();
        // The frame is centred, title bar included. On a 1920 by 1080 screen at the origin, a
        // frame of 298 by 250 would start at (811, 415).
        QCOMPARE(frame.topLeft(), QPoint(screen.x() + (screen.width() - frame.width()) / 2,
                                         screen.y() + (screen.height() - frame.height()) / 2));

        // Shown again after being moved, it stays where the user put it.
        box->move(frame.topLeft() + QPoint(-40, 30));
        // Hiding does not close the box, so the same object is shown a second time and the
        // centring must not be repeated.
        box->hide();
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box));
        QCOMPARE(box->frameGeometry().topLeft(), frame.topLeft() + QPoint(-40, 30));
    }

    void focusAndTabOrder()
    {
        TAboutBox1 *box = newBox();
        QVERIFY(showActive(box));
        QCOMPARE(QApplication::focusWidget(), box->OKButton);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), box->Memo1);
        // A QPlainTextEdit types a tab character unless it is told to let Tab change the focus;
        // without that the user could not leave the memo by keyboard.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), box->OKButton);
    }

    void closesAndFreesItself_data()
    {
        QTest::addColumn<QString>("route");

        QTest::newRow("OK clicked") << "click";
        QTest::newRow("Enter") << "enter";
        QTest::newRow("Return") << "return";
        QTest::newRow("space on OK") << "space";
        QTest::newRow("title bar close box") << "window";
    }

    void closesAndFreesItself()
    {
        QFETCH(QString, route);

        // A QPointer turns null when its object is destroyed, which is how the end of the box is
        // seen without touching freed memory.
        QPointer<TAboutBox1> box = newBox();
        QVERIFY(showActive(box));
        QWidget *focus = QApplication::focusWidget();
        QCOMPARE(focus, box->OKButton);

        if (route == QLatin1String("click"))
            QTest::mouseClick(box->OKButton, Qt::LeftButton);
        else if (route == QLatin1String("enter"))
            QTest::keyClick(focus, Qt::Key_Enter);
        else if (route == QLatin1String("return"))
            QTest::keyClick(focus, Qt::Key_Return);
        else if (route == QLatin1String("space"))
            QTest::keyClick(focus, Qt::Key_Space);
        else
            box->windowHandle()->close();

        // Closing hides the box at once but must leave the object alive until its deferred
        // deletion runs, because the click or key that closed it is still being handled by its
        // children.
        QVERIFY(box);
        QVERIFY(!box->isVisible());
        flushDeferredDeletes();
        QVERIFY(box.isNull());
    }

    void escapeDoesNothing_data()
    {
        QTest::addColumn<bool>("inMemo");
        QTest::newRow("focus on OK") << false;
        QTest::newRow("focus in the memo") << true;
    }

    // Escape must neither hide nor close the box, whether OK or the memo has the focus.
    void escapeDoesNothing()
    {
        QFETCH(bool, inMemo);

        QPointer<TAboutBox1> box = newBox();
        QVERIFY(showActive(box));
        // The two pointer types have no common type of their own, so one is cast to QWidget and
        // the other converts to match.
        QWidget *focus = inMemo ? static_cast<QWidget *>(box->Memo1) : box->OKButton;
        focus->setFocus();
        QCOMPARE(QApplication::focusWidget(), focus);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // Had Escape closed the box, this would delete it and the check of the pointer would fail;
        // the visibility check catches one that was merely hidden.
        flushDeferredDeletes();
        QVERIFY(box);
        QVERIFY(box->isVisible());
    }

    // Return belongs to the memo while it has the focus, although OK is the default button.
    void enterInTheMemoStartsANewLine()
    {
        QPointer<TAboutBox1> box = newBox();
        QVERIFY(showActive(box));
        box->Memo1->setFocus();
        QTextCursor cursor = box->Memo1->textCursor();
        cursor.movePosition(QTextCursor::End);
        // The cursor is a copy, so the move to the end counts only once it is handed back to the
        // memo.
        box->Memo1->setTextCursor(cursor);
        QCOMPARE(QApplication::focusWidget(), box->Memo1);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ok"));
        flushDeferredDeletes();
        QVERIFY(box);
        QVERIFY(box->isVisible());
        // The four lines the memo starts with and the new one.
        QCOMPARE(box->Memo1->blockCount(), 5);
        QCOMPARE(box->Memo1->document()->lastBlock().text(), QStringLiteral("ok"));
    }

    // Closing one of two boxes with the same owner leaves the other open and still able to close
    // itself.
    void boxesCloseIndependently()
    {
        QPointer<TAboutBox1> first = newBox();
        QPointer<TAboutBox1> second = newBox();
        first->show();
        QVERIFY(showActive(second));

        QTest::mouseClick(second->OKButton, Qt::LeftButton);
        flushDeferredDeletes();
        QVERIFY(second.isNull());
        QVERIFY(first);
        QVERIFY(first->isVisible());

        QTest::mouseClick(first->OKButton, Qt::LeftButton);
        flushDeferredDeletes();
        QVERIFY(first.isNull());
    }

    void ownerTakesOpenBoxesWithIt()
    {
        QPointer<TAboutBox1> first = newBox();
        QPointer<TAboutBox1> second = newBox();
        first->show();
        QVERIFY(showActive(second));

        m_owner.reset();
        // No flush is needed: the owner's destructor deletes its children directly, without an
        // event.
        QVERIFY(first.isNull());
        QVERIFY(second.isNull());
    }
};

// Creates the QApplication that widgets need and runs the private slots as tests. The moc output
// included after it is required because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestAbout)
#include "tst_about.moc"
