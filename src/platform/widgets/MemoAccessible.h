// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The output pane as assistive technology sees it (Qt's accessibility, AT-SPI on Linux): a
// read-only multi-line text whose lines, selection and caret can be read, with the lines as
// shown joined by line breaks. New lines are announced as inserted text, a few times a
// second at most while a reply streams; moves of the caret and changes of the selection
// are told as they happen.
#include <QAccessibleWidget>
#include <QBasicTimer>
#include <QElapsedTimer>
#include <QObject>
#include <vector>

class TMemo;

// Installs the pane's accessible interface with Qt (once) and gives memo what announces
// its changes.
void AttachMemoAccessibility(TMemo* memo);

// Offsets of the pane's text, and the announcing of its new lines. A child of the pane.
class TMemoAccessibility : public QObject {
    Q_OBJECT
public:
    // Shortest time between two announcements.
    static constexpr int kAnnounceIntervalMs = 250;

    explicit TMemoAccessibility(TMemo* memo);
    static TMemoAccessibility* of(const TMemo* memo);

    int characterCount();
    // Offset of (line, column) and back; an offset on a line break belongs to the line before it.
    int offsetOf(int line, int column);
    std::pair<int, int> placeOf(int offset);
    // Offset where line starts, as the offsets were last brought up to the pane's lines,
    // and its length (without the line break).
    int lineStart(int line) const;
    int lineLength(int line);
    QString text(int from, int to);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void linesChanged(bool replaced, bool dropped);
    void caretMoved();
    void selectionChanged();
    void announce();
    // Brings the offsets up to the pane's lines, which decodes the last line again: each
    // public call does it once, then reads the offsets through these.
    void sync();
    int total() const;
    int lengthIn(int line) const;
    std::pair<int, int> placeIn(int offset) const;
    QString textIn(int from, int to) const;

    TMemo* memo_;
    std::vector<int> ends_;       // offset just past each line's text
    bool stale_ = false;          // lines were replaced or dropped since the offsets were counted
    int announcedCharacters_ = 0; // the length of the text as last announced
    bool announcedKnown_ = true;  // false while no reader listened, so nothing was counted
    bool pendingReplace_ = false, pendingDrop_ = false, pending_ = false;
    QElapsedTimer sinceAnnounce_;
    QBasicTimer announceTimer_;
};

class TMemoAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TMemoAccessible(TMemo* memo);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    // The widget's name and description, which the text interface's text() would hide.
    using QAccessibleWidget::text;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                             int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                            int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    TMemo* memo() const;
    TMemoAccessibility& offsets() const;
};
