// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/MemoAccessible.h"

#include "platform/widgets/Memo.h"
#include "platform/widgets/MemoImpl.h"

#include <QAccessible>
#include <QScrollBar>
#include <QTimerEvent>
#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// One line of the pane, with its line break, for Qt's own search of words, sentences and
// lines within a text; the pane's parts are read line by line, never as one text.
class LineText : public QAccessibleTextInterface {
public:
    explicit LineText(QString text) : text_(std::move(text)) {}
    // Selection, cursor and geometry belong to the pane, so these overrides give fixed neutral
    // answers. Only text() and characterCount() matter: Qt's default textAtOffset,
    // textBeforeOffset and textAfterOffset work from them.
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    // The end is exclusive: text(2, 5) of "abcdefg" is "cde".
    QString text(int start, int end) const override { return text_.mid(start, end - start); }
    int characterCount() const override { return int(text_.size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* start, int* end) const override {
        *start = *end = 0;
        return {};
    }

private:
    QString text_;
};

// Qt asks the installed factories by class name; a null result lets it go on to another one. The
// interface returned belongs to Qt's accessibility cache.
QAccessibleInterface* memoFactory(const QString& className, QObject* object) {
    if (className != QLatin1String("TMemo")) return nullptr;
    auto* memo = qobject_cast<TMemo*>(object);
    return memo ? new TMemoAccessible(memo) : nullptr;
}

} // namespace

void AttachMemoAccessibility(TMemo* memo) {
    // A static local is initialised once, so the factory is installed with the first pane and
    // serves the later ones too.
    static const bool installed = (QAccessible::installFactory(memoFactory), true);
    (void)installed;
    // Not kept here: the pane is its parent and deletes it, and TMemoAccessibility::of finds it
    // again among the pane's children.
    new TMemoAccessibility(memo);
}

// --- Offsets and announcements ---

TMemoAccessibility::TMemoAccessibility(TMemo* memo) : QObject(memo), memo_(memo) {
    setObjectName("MemoAccessibility");
    connect(memo, &TMemo::linesChanged, this, &TMemoAccessibility::linesChanged);
    connect(memo, &TMemo::caretMoved, this, &TMemoAccessibility::caretMoved);
    connect(memo, &TMemo::selectionChanged, this, &TMemoAccessibility::selectionChanged);
}

// Readers follow the caret (and read the line it lands on) and the selection by these.
void TMemoAccessibility::caretMoved() {
    // Without a reader this ends before offsetOf, which would measure the text of lines not yet
    // measured.
    if (!QAccessible::isActive()) return;
    const auto [line, column] = memo_->caret();
    QAccessibleTextCursorEvent moved(memo_, offsetOf(line, column));
    QAccessible::updateAccessibility(&moved);
}

void TMemoAccessibility::selectionChanged() {
    if (!QAccessible::isActive()) return;
    const auto from = memo_->selectionStart(), to = memo_->selectionEnd();
    // An empty selection is told as an empty range at the caret, so a reader learns where the
    // selection collapsed to.
    const int start =
        from ? offsetOf(from->first, from->second) : offsetOf(memo_->caret().first, memo_->caret().second);
    const int end = to ? offsetOf(to->first, to->second) : start;
    QAccessibleTextSelectionEvent changed(memo_, start, end);
    QAccessible::updateAccessibility(&changed);
}

// Found by type among the pane's direct children, so AttachMemoAccessibility has to have run:
// offsets() dereferences the result without a check.
TMemoAccessibility* TMemoAccessibility::of(const TMemo* memo) {
    return memo->findChild<TMemoAccessibility*>(QString(), Qt::FindDirectChildrenOnly);
}

// ends_ holds for each measured line the offset just past its text, where its line break stands.
// The lines "ab", "" and "cde" give 2, 3 and 7, and start at 0, 3 and 4. Appending leaves earlier
// ends valid, so normally only the last known line and the new ones are measured.
void TMemoAccessibility::sync() {
    // The count check catches a pane that has shrunk before its linesChanged arrives, since that
    // signal waits for the layout.
    if (stale_ || int(ends_.size()) > memo_->lineCount()) ends_.clear();
    stale_ = false;
    // The last line may have grown since (a long line comes in pieces): it is measured again.
    if (!ends_.empty()) ends_.pop_back();
    for (int line = int(ends_.size()); line < memo_->lineCount(); ++line) {
        const qint64 end = qint64(lineStart(line)) + memo_->shownLine(line).size();
        // A reader's offsets are ints: text past that is beyond its reach.
        if (end >= INT_MAX) break;
        ends_.push_back(int(end));
    }
}

int TMemoAccessibility::lineStart(int line) const {
    return line <= 0 || ends_.empty() ? 0 : ends_[size_t(std::min(line, int(ends_.size()))) - 1] + 1;
}

// The last line has no break, so its end is the length of the whole text: 7 for ends 2, 3 and 7.
int TMemoAccessibility::total() const {
    return ends_.empty() ? 0 : ends_.back();
}

int TMemoAccessibility::lengthIn(int line) const {
    return line >= 0 && line < int(ends_.size()) ? ends_[size_t(line)] - lineStart(line) : 0;
}

std::pair<int, int> TMemoAccessibility::placeIn(int offset) const {
    if (ends_.empty()) return {0, 0};
    offset = std::clamp(offset, 0, ends_.back());
    const int line = int(std::lower_bound(ends_.begin(), ends_.end(), offset) - ends_.begin());
    return {line, offset - lineStart(line)};
}

QString TMemoAccessibility::textIn(int from, int to) const {
    from = std::clamp(from, 0, total());
    to = std::clamp(to, from, total());
    if (from == to) return {};
    const auto [first, column] = placeIn(from);
    QString text;
    for (int line = first; line < int(ends_.size()) && lineStart(line) < to; ++line) {
        if (line > first) text += u'\n';
        const int start = line == first ? column : 0;
        text += memo_->shownLine(line).mid(start, to - lineStart(line) - start);
    }
    // A range that ends just past a line break takes the break itself.
    if (text.size() < to - from) text += u'\n';
    return text;
}

// This and the other public queries bring ends_ up to date and then read it. The helpers ending in
// In do not, so a caller such as announce can sync once and read several times from the same
// state.
int TMemoAccessibility::lineLength(int line) {
    sync();
    return lengthIn(line);
}

int TMemoAccessibility::characterCount() {
    sync();
    return total();
}

int TMemoAccessibility::offsetOf(int line, int column) {
    sync();
    if (ends_.empty() || line < 0) return 0;
    // A line past the measured ones, beyond the reach of an int, falls back to the last measured
    // line, and the column is clamped to that line's length.
    line = std::min(line, int(ends_.size()) - 1);
    return lineStart(line) + std::clamp(column, 0, lengthIn(line));
}

std::pair<int, int> TMemoAccessibility::placeOf(int offset) {
    sync();
    return placeIn(offset);
}

QString TMemoAccessibility::text(int from, int to) {
    sync();
    return textIn(from, to);
}

// The flags gather until the next announcement, so a fast stream is told in batches. The first
// change, or one after a full interval, is announced at once; others wait for the rest of the
// interval. Only a replacement or a drop makes the offsets stale, as both change where existing
// lines start.
void TMemoAccessibility::linesChanged(bool replaced, bool dropped) {
    pending_ = true;
    pendingReplace_ = pendingReplace_ || replaced;
    pendingDrop_ = pendingDrop_ || dropped;
    if (replaced || dropped) stale_ = true;
    if (announceTimer_.isActive()) return;
    const qint64 since = sinceAnnounce_.isValid() ? sinceAnnounce_.elapsed() : kAnnounceIntervalMs;
    if (since >= kAnnounceIntervalMs) {
        announce();
    } else {
        announceTimer_.start(int(kAnnounceIntervalMs - since), this);
    }
}

void TMemoAccessibility::timerEvent(QTimerEvent* event) {
    if (event->timerId() != announceTimer_.timerId()) return QObject::timerEvent(event);
    // The timer would repeat, so it is stopped first. linesChanged can then start it anew, which
    // it does not do while one is active.
    announceTimer_.stop();
    announce();
}

// Lines appended since the last announcement are one inserted text after what was there; a
// pane cleared or set anew is its old text removed and its new text inserted. Past the
// pane's limit the oldest lines go as new ones come; that is not announced, since the
// removed lines are gone and the text is too large to be told again.
void TMemoAccessibility::announce() {
    if (!pending_) return;
    // Taken and reset before the early returns below, so that changes already dealt with are not
    // counted again in the next announcement.
    const bool replaced = pendingReplace_, dropped = pendingDrop_;
    pending_ = pendingReplace_ = pendingDrop_ = false;
    sinceAnnounce_.start();
    // Counting and telling cost the text of every new line: only while a reader has Qt's
    // accessibility on. Till then no length is known to tell changes against.
    if (!QAccessible::isActive()) {
        announcedKnown_ = false;
        return;
    }
    const int before = announcedCharacters_;
    const bool known = announcedKnown_;
    sync();
    const int characters = total();
    announcedCharacters_ = characters;
    announcedKnown_ = true;
    // The first announcement after a reader turns up only records the length, as there is nothing
    // to compare it with. The same holds for dropped lines: the count above is brought up to date,
    // and later appends are told from there.
    if (!known || (dropped && !replaced)) return;
    if (replaced) {
        // The removed text is no longer held; its length is what a reader keeps offsets by.
        if (before > 0) {
            QAccessibleTextRemoveEvent removed(memo_, 0, QString(before, u' '));
            QAccessible::updateAccessibility(&removed);
        }
        if (characters > 0) {
            QAccessibleTextInsertEvent inserted(memo_, 0, textIn(0, characters));
            QAccessible::updateAccessibility(&inserted);
        }
        return;
    }
    // The new text starts with the break that ended the old last line: with 7 characters known,
    // adding the line "fg" makes 10, and the range 7 to 10 is a break and "fg". A first line that
    // is empty leaves the length at 0, and nothing is told.
    if (characters == before) return;
    QAccessibleTextInsertEvent inserted(memo_, before, textIn(before, characters));
    QAccessible::updateAccessibility(&inserted);
}

// --- The accessible interface ---

TMemoAccessible::TMemoAccessible(TMemo* memo) : QAccessibleWidget(memo, QAccessible::EditableText) {}

// The static cast holds because the constructor takes nothing but a TMemo.
TMemo* TMemoAccessible::memo() const {
    return static_cast<TMemo*>(widget());
}

TMemoAccessibility& TMemoAccessible::offsets() const {
    return *TMemoAccessibility::of(memo());
}

void* TMemoAccessible::interface_cast(QAccessible::InterfaceType type) {
    // The cast has to be made before the pointer becomes a void*: with several base classes the
    // text interface may lie at another address than this object.
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

// The role given in the constructor is that of an editable text, so the state has to say that this
// one can only be read and selected from.
QAccessible::State TMemoAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    state.multiLine = true;
    state.selectableText = true;
    state.editable = false;
    return state;
}

void TMemoAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = 0;
    const auto from = memo()->selectionStart(), to = memo()->selectionEnd();
    // The offsets are set to 0 before this, so an index other than 0 or an empty selection returns
    // a defined, empty range.
    if (selectionIndex != 0 || !from || !to) return;
    *startOffset = offsets().offsetOf(from->first, from->second);
    *endOffset = offsets().offsetOf(to->first, to->second);
}

int TMemoAccessible::selectionCount() const {
    return memo()->selectionStart() ? 1 : 0;
}

// The pane has one selection, so adding one replaces it.
void TMemoAccessible::addSelection(int startOffset, int endOffset) {
    setSelection(0, startOffset, endOffset);
}

// The selection is collapsed onto the caret, which stays where it is.
void TMemoAccessible::removeSelection(int selectionIndex) {
    if (selectionIndex != 0) return;
    const auto [line, column] = memo()->caret();
    memo()->select(line, column, line, column);
}

void TMemoAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex != 0) return;
    // placeOf clamps, so offsets outside the text select up to its ends. The end offset becomes
    // the caret, even when it lies before the start.
    const auto from = offsets().placeOf(startOffset), to = offsets().placeOf(endOffset);
    memo()->select(from.first, from.second, to.first, to.second);
}

int TMemoAccessible::cursorPosition() const {
    const auto [line, column] = memo()->caret();
    return offsets().offsetOf(line, column);
}

void TMemoAccessible::setCursorPosition(int position) {
    setSelection(0, position, position);
}

QString TMemoAccessible::text(int startOffset, int endOffset) const {
    return offsets().text(startOffset, endOffset);
}

int TMemoAccessible::characterCount() const {
    return offsets().characterCount();
}

namespace {

// The line at offset with its line break (the last line has none), and where it starts.
struct LineAt {
    int line;
    // Where the requested offset lies within the line; lineAt leaves it 0 and lineAtOffset fills
    // it in.
    int column;
    int start;
    LineText text;
};

// lineStart does not sync, so a caller goes through placeOf first, as lineAtOffset does. The break
// is part of the text so that its length agrees with the pane's offsets, where a break takes one
// character.
LineAt lineAt(TMemo* memo, TMemoAccessibility& offsets, int line) {
    QString text = memo->shownLine(line);
    if (line + 1 < memo->lineCount()) text += u'\n';
    return {line, 0, offsets.lineStart(line), LineText(text)};
}

LineAt lineAtOffset(TMemo* memo, TMemoAccessibility& offsets, int offset) {
    const auto [line, column] = offsets.placeOf(offset);
    LineAt at = lineAt(memo, offsets, line);
    at.column = column;
    return at;
}

// Turns offsets within a line into offsets within the pane's text: 0 to 3 found in a line that
// starts at 4 becomes 4 to 7.
QString shifted(QString text, int by, int* startOffset, int* endOffset) {
    *startOffset += by;
    *endOffset += by;
    return text;
}

} // namespace

QString TMemoAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                      int* startOffset, int* endOffset) const {
    // Without a boundary the whole text is asked for. It is answered here, because the search
    // below sees a single line.
    if (boundaryType == QAccessible::NoBoundary) {
        *startOffset = 0;
        *endOffset = characterCount();
        return text(0, *endOffset);
    }
    LineAt at = lineAtOffset(memo(), offsets(), offset);
    return shifted(at.text.textAtOffset(at.column, boundaryType, startOffset, endOffset), at.start,
                   startOffset, endOffset);
}

QString TMemoAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                          int* startOffset, int* endOffset) const {
    if (boundaryType == QAccessible::NoBoundary) {
        *startOffset = *endOffset = 0;
        return {};
    }
    LineAt at = lineAtOffset(memo(), offsets(), offset);
    QString found = at.text.textBeforeOffset(at.column, boundaryType, startOffset, endOffset);
    if (!found.isEmpty() || at.line == 0)
        return shifted(found, found.isEmpty() ? 0 : at.start, startOffset, endOffset);
    // Nothing before it on its line: the last part of the line before.
    LineAt before = lineAt(memo(), offsets(), at.line - 1);
    // The line before is not the last, so it ends in a break and has at least one character; its
    // last index is therefore valid even when the line is empty, and points at that break.
    return shifted(
        before.text.textAtOffset(before.text.characterCount() - 1, boundaryType, startOffset, endOffset),
        before.start, startOffset, endOffset);
}

QString TMemoAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                         int* startOffset, int* endOffset) const {
    if (boundaryType == QAccessible::NoBoundary) {
        *startOffset = *endOffset = characterCount();
        return {};
    }
    LineAt at = lineAtOffset(memo(), offsets(), offset);
    QString found = at.text.textAfterOffset(at.column, boundaryType, startOffset, endOffset);
    // On the last line an empty result is final, as there is no further line to look in.
    if (!found.isEmpty() || at.line + 1 >= memo()->lineCount())
        return shifted(found, at.start, startOffset, endOffset);
    // Nothing after it on its line: the first part of the next line.
    LineAt after = lineAt(memo(), offsets(), at.line + 1);
    return shifted(after.text.textAtOffset(0, boundaryType, startOffset, endOffset), after.start, startOffset,
                   endOffset);
}

QRect TMemoAccessible::characterRect(int offset) const {
    // The place just past the last character is a valid caret offset but has no character, so it
    // gets an empty rectangle.
    if (offset < 0 || offset >= characterCount()) return {};
    const auto [line, column] = offsets().placeOf(offset);
    const memo::Metrics& metrics = memo()->d->metrics;
    const QString shown = memo()->shownLine(line);
    const qreal left = memo()->d->textLeft(memo()->horizontalScrollBar()->value());
    const qreal x0 = left + metrics.x(shown, column);
    // A column at the line's end stands for its break, which has no glyph and is given the width
    // of one step, as in the painted selection.
    const qreal x1 = column < shown.size() ? left + metrics.x(shown, column + 1) : x0 + metrics.step();
    // Counted from the first line in view, so a line scrolled off above gets a negative top.
    const int top = (line - memo()->topLine()) * metrics.lineHeight;
    const QRect local(int(std::floor(x0)), top, std::max(1, int(std::ceil(x1 - x0))), metrics.lineHeight);
    return QRect(memo()->viewport()->mapToGlobal(local.topLeft()), local.size());
}

int TMemoAccessible::offsetAtPoint(const QPoint& point) const {
    const QPoint at = memo()->viewport()->mapFromGlobal(point);
    // Outside the viewport, or with no lines, there is no offset. A point in the empty space below
    // the last line instead gives the end of the text.
    if (!memo()->viewport()->rect().contains(at) || memo()->lineCount() == 0) return -1;
    const memo::Metrics& metrics = memo()->d->metrics;
    const int line = memo()->topLine() + at.y() / metrics.lineHeight;
    if (line >= memo()->lineCount()) return characterCount();
    const qreal left = memo()->d->textLeft(memo()->horizontalScrollBar()->value());
    // Taking left away undoes the horizontal scroll and the gutter, the reverse of what
    // characterRect adds.
    return offsets().offsetOf(line, metrics.charAt(memo()->shownLine(line), at.x() - left));
}

void TMemoAccessible::scrollToSubstring(int startIndex, int) {
    const int line = offsets().placeOf(startIndex).first;
    const int rows = std::max(1, memo()->viewport()->height() / memo()->d->metrics.lineHeight);
    QScrollBar* v = memo()->verticalScrollBar();
    if (line < v->value() || line >= v->value() + rows) v->setValue(line);
}

QString TMemoAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    // The colours of glftpd's codes are the picture only; the text has no attributes.
    *startOffset = 0;
    *endOffset = characterCount();
    (void)offset;
    return {};
}
