/*
 * Gives assistive technology a view of a QPlainTextEdit in which offsets are positions in its
 * plain text. Installing the factory makes Qt ask it for an interface, and the object it returns
 * answers each query from the memo's current text and cursor, keeping no copy of either. Reads by
 * unit go through unitAt, a function of the text alone, while caret, selection and edits go
 * through QTextCursor. Incoming offsets are clamped before they reach a cursor.
 */
#include "about/plaintextaccess.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <tuple>

namespace orvanta {

namespace {

class PlainTextAccessible final : public QAccessibleWidget,
                                  public QAccessibleTextInterface,
                                  public QAccessibleEditableTextInterface
{
public:
    explicit PlainTextAccessible(QPlainTextEdit *memo)
        : QAccessibleWidget(memo, QAccessible::EditableText)
    {
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // Each interface is a separate base at its own address inside the object, so the pointer
        // must be cast to that base before it becomes a void pointer; returning plain `this` would
        // give callers the wrong address.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        // A read-only memo falls through to the base class here, so it is not offered as editable
        // text.
        if (type == QAccessible::EditableTextInterface && !memo()->isReadOnly())
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = !memo()->isReadOnly();
        state.readOnly = memo()->isReadOnly();
        state.multiLine = true;
        state.selectableText = true;
        return state;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return memo()->toPlainText();
        return QAccessibleWidget::text(t);
    }

    // Text
    int characterCount() const override { return int(memo()->toPlainText().size()); }

    QString text(int startOffset, int endOffset) const override
    {
        // Both ends are clamped before the length is taken: on a text of 5 characters, text(2,
        // 100) becomes mid(2, 3).
        const int start = clamped(startOffset);
        return memo()->toPlainText().mid(start, clamped(endOffset) - start);
    }

    // Qt's own search for the unit at an offset runs forever when no break follows it before the
    // end of the text, as after the memo's last word: the units are found here.
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override
    {
        const QString plain = memo()->toPlainText();
        // In "one two", offset 5 by word gives [4, 7), "two"; the space at 3 is a unit of its own,
        // [3, 4).
        std::tie(*startOffset, *endOffset) = unitAt(plain, clamped(offset), boundaryType);
        return plain.mid(*startOffset, *endOffset - *startOffset);
    }

    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int *startOffset, int *endOffset) const override
    {
        const QString plain = memo()->toPlainText();
        // Only the start of the unit at the offset matters: the character just before it belongs
        // to the previous unit. In "one two", offset 5 by word starts at 4, so the answer is the
        // unit at 3, the space.
        const int start = unitAt(plain, clamped(offset), boundaryType).first;
        if (start == 0) {
            *startOffset = *endOffset = 0;
            return {};
        }
        std::tie(*startOffset, *endOffset) = unitAt(plain, start - 1, boundaryType);
        return plain.mid(*startOffset, *endOffset - *startOffset);
    }

    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int *startOffset, int *endOffset) const override
    {
        const QString plain = memo()->toPlainText();
        // The end is exclusive, so it is also the first offset of the next unit. When it reaches
        // the end of the text nothing follows, and the answer is an empty range there.
        const int end = unitAt(plain, clamped(offset), boundaryType).second;
        if (end >= plain.size()) {
            *startOffset = *endOffset = int(plain.size());
            return {};
        }
        std::tie(*startOffset, *endOffset) = unitAt(plain, end, boundaryType);
        return plain.mid(*startOffset, *endOffset - *startOffset);
    }

    int cursorPosition() const override { return memo()->textCursor().position(); }

    void setCursorPosition(int position) override
    {
        QTextCursor cursor = memo()->textCursor();
        // Moving without KeepAnchor drops the selection. textCursor() returns a copy, so nothing
        // changes in the memo until setTextCursor hands it back.
        cursor.setPosition(clamped(position));
        memo()->setTextCursor(cursor);
    }

    int selectionCount() const override { return memo()->textCursor().hasSelection() ? 1 : 0; }

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        const QTextCursor cursor = memo()->textCursor();
        // The memo has at most one selection, index 0; another index reads as the empty range 0,
        // 0.
        const bool has = selectionIndex == 0 && cursor.hasSelection();
        *startOffset = has ? cursor.selectionStart() : 0;
        *endOffset = has ? cursor.selectionEnd() : 0;
    }

    void addSelection(int startOffset, int endOffset) override
    {
        // With a single cursor there is no second selection to add, so this one replaces the
        // current one.
        setSelection(0, startOffset, endOffset);
    }

    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex != 0)
            return;
        QTextCursor cursor = memo()->textCursor();
        cursor.clearSelection();
        memo()->setTextCursor(cursor);
    }

    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex != 0)
            return;
        QTextCursor cursor = memo()->textCursor();
        // The anchor goes to the start and the caret to the end. Reversed offsets select the same
        // characters, with the caret at the front.
        cursor.setPosition(clamped(startOffset));
        cursor.setPosition(clamped(endOffset), QTextCursor::KeepAnchor);
        memo()->setTextCursor(cursor);
    }

    // The end of the text is where a caret there stands, with no width.
    QRect characterRect(int offset) const override
    {
        const QString plain = memo()->toPlainText();
        const int at = clamped(offset);
        QTextCursor cursor(memo()->document());
        cursor.setPosition(at);
        // cursorRect gives the caret's rectangle in viewport coordinates: its position and height
        // serve as they are, but the width is replaced by the character's advance and the corner
        // is mapped to the screen.
        QRect rect = memo()->cursorRect(cursor);
        const QChar character = at < plain.size() ? plain.at(at) : QChar();
        rect.setWidth(character.isNull() || character == u'\n'
                          ? 0
                          : QFontMetrics(memo()->font()).horizontalAdvance(character));
        return QRect(memo()->viewport()->mapToGlobal(rect.topLeft()), rect.size());
    }

    int offsetAtPoint(const QPoint &point) const override
    {
        const QPoint local = memo()->viewport()->mapFromGlobal(point);
        // cursorForPosition picks the nearest position for whatever point it gets, so points
        // outside the viewport are turned away first.
        if (!memo()->viewport()->rect().contains(local))
            return -1;
        return memo()->cursorForPosition(local).position();
    }

    void scrollToSubstring(int startIndex, int endIndex) override
    {
        QTextCursor cursor(memo()->document());
        // Set from end to start so that the caret lands on the first character, the one
        // ensureCursorVisible then brings into view. The substring is left selected.
        cursor.setPosition(clamped(endIndex));
        cursor.setPosition(clamped(startIndex), QTextCursor::KeepAnchor);
        memo()->setTextCursor(cursor);
        memo()->ensureCursorVisible();
    }

    // One run of plain text: the memo has no formatting of its own.
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        Q_UNUSED(offset);
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

    // Editable text
    void deleteText(int startOffset, int endOffset) override
    {
        replaceText(startOffset, endOffset, QString());
    }

    void insertText(int offset, const QString &text) override { replaceText(offset, offset, text); }

    void replaceText(int startOffset, int endOffset, const QString &text) override
    {
        // interface_cast checks this only when it hands the interface out; a caller may still hold
        // it after the memo has become read-only.
        if (memo()->isReadOnly())
            return;
        QTextCursor cursor(memo()->document());
        cursor.setPosition(clamped(startOffset));
        cursor.setPosition(clamped(endOffset), QTextCursor::KeepAnchor);
        // insertText first removes what the cursor has selected. Equal offsets therefore only
        // insert, and an empty text only deletes, which is how insertText and deleteText above use
        // this method.
        cursor.insertText(text);
    }

private:
    // The constructor accepts nothing but a QPlainTextEdit, so the cast needs no check.
    QPlainTextEdit *memo() const { return static_cast<QPlainTextEdit *>(widget()); }
    // The upper bound is the length itself, not the last character, because a caret may stand
    // after it: with 5 characters, 9 becomes 5 and -1 becomes 0.
    int clamped(int offset) const { return std::clamp(offset, 0, characterCount()); }
};

// Qt calls this for objects of other kinds too; null leaves them to its other factories.
// Subclasses of QPlainTextEdit match as well.
QAccessibleInterface *plainTextInterfaces(const QString &, QObject *object)
{
    auto *memo = qobject_cast<QPlainTextEdit *>(object);
    return memo ? new PlainTextAccessible(memo) : nullptr;
}

} // namespace

std::pair<int, int> unitAt(const QString &text, int offset, QAccessible::TextBoundaryType type)
{
    const int size = int(text.size());
    offset = std::clamp(offset, 0, size);
    switch (type) {
    case QAccessible::NoBoundary:
        return {0, size};
    // The search back starts one before the offset, so a break belongs to the line it ends: in
    // "ab\ncd", offset 2 gives [0, 3) and offset 4 gives [3, 5). Offset 0 is kept out of that
    // search because lastIndexOf takes -1 as the last character.
    case QAccessible::LineBoundary:
    case QAccessible::ParagraphBoundary: {
        // A line with the line break that ends it; at the end of the text, the last line.
        const qsizetype breakBefore = offset > 0 ? text.lastIndexOf(u'\n', offset - 1) : -1;
        int start = int(breakBefore + 1);
        if (offset == size && start == size && size > 0 && text.at(size - 1) != u'\n')
            start = int(text.lastIndexOf(u'\n', size - 1) + 1);
        const qsizetype breakAfter = text.indexOf(u'\n', offset);
        return {start, breakAfter < 0 ? size : int(breakAfter + 1)};
    }
    case QAccessible::CharBoundary:
    case QAccessible::WordBoundary:
    case QAccessible::SentenceBoundary:
        break;
    }
    // No character starts here, so the unit is empty; an empty text also ends here, before a
    // finder is made.
    if (offset == size)
        return {size, size};
    const QTextBoundaryFinder::BoundaryType finderType =
        type == QAccessible::CharBoundary   ? QTextBoundaryFinder::Grapheme
        : type == QAccessible::WordBoundary ? QTextBoundaryFinder::Word
                                            : QTextBoundaryFinder::Sentence;
    QTextBoundaryFinder finder(finderType, text);
    finder.setPosition(offset);
    int start = offset;
    // An offset on a boundary already starts its unit. Otherwise the finder walks back to the
    // start, which moves it, so it is put back at the offset before looking for the end.
    if (!finder.isAtBoundary()) {
        start = int(finder.toPreviousBoundary());
        finder.setPosition(offset);
    }
    const qsizetype end = finder.toNextBoundary();
    // The finder answers -1 when it finds no boundary; the unit then reaches to the start or the
    // end of the text.
    return {std::max(start, 0), end < 0 ? size : int(end)};
}

void installPlainTextAccess()
{
    // A static local is initialised once, so the factory is registered by the first call and later
    // calls, one for each box opened, add no duplicate.
    static const bool installed = [] {
        QAccessible::installFactory(&plainTextInterfaces);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace orvanta
