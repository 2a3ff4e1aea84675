// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TMemo: the read-only output pane. Holds lines as received bytes, not a document, so
// appending costs the same however much it already holds, and repaints at most once per
// event-loop turn. ANSI colour codes in a line are drawn as colours; what is shown,
// selected, copied, found and saved is the text without them.
#include <QAbstractScrollArea>
#include <QColor>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

class QIODevice;
class QPainter;

class TMemo : public QAbstractScrollArea {
    Q_OBJECT
public:
    // Most lines the pane holds. Past it the oldest are dropped first, and line 0 then
    // says how many were dropped.
    static constexpr int kMaxLines = 4'000'000;
    // Most bytes of text the pane keeps, dropped the same way; a single line longer than
    // this keeps its last kMaxBytes at most, its first bytes then LineStore::kCutMark.
    static constexpr std::size_t kMaxBytes = std::size_t(512) << 20;

    explicit TMemo(QWidget* parent = nullptr);
    ~TMemo() override;

    void clear();
    // A line holding line breaks (LF or CR LF) is added as several lines.
    void append(const QString& line);
    // Received Windows-1252 bytes, kept as they are; line breaks split as in append.
    void appendBytes(std::string_view bytes);
    // Lines of received Windows-1252 bytes, each without its line end, in one pass.
    void appendLines(std::span<const std::string_view> lines);
    // No more lines come for now (a reply has ended): what was added is laid out and
    // shown at the next turn of the event loop, without waiting for the stream to go
    // quiet.
    void linesComplete();
    // Received Windows-1252 bytes that go on with the last line (a line that comes in
    // pieces); with no line yet, they begin one.
    void extendLastLine(std::string_view bytes);
    int lineCount() const;
    // A line as received, colour codes included.
    QString line(int index) const;
    // A line as shown: without colour codes and control characters.
    QString shownLine(int index) const;
    QStringList Lines() const;
    void setLines(const QStringList& lines);
    // The shown text in UTF-8, LF after every line, each after its time and a blank while
    // the times are shown; false when the device refused a write.
    bool writeShownText(QIODevice& device) const;

    // Each line's time (HH:MM:SS.mmm, local) in a gutter before it. The gutter is no part
    // of the text: selecting, copying, finding and the accessible text leave it out.
    void setShowTimes(bool on);
    bool showTimes() const;
    // When line index came, as the gutter shows it; empty for the line that tells of
    // dropped lines.
    QString timeText(int index) const;

    QString selectedText() const;
    // Selection from (line, column) to (line, column) of the shown text, end exclusive.
    void select(int fromLine, int fromColumn, int toLine, int toColumn);
    void selectAll();
    // Line and column where the selection starts; nothing when the selection is empty.
    std::optional<std::pair<int, int>> selectionStart() const;
    // Line and column just past the selection; nothing when the selection is empty.
    std::optional<std::pair<int, int>> selectionEnd() const;
    // Line and column of the caret: the end of the selection that moves.
    std::pair<int, int> caret() const;
    // Copies the selection; an empty selection leaves the clipboard as it is.
    void copyToClipboard() const;

    // Find. Every match of text in the shown lines is highlighted; an empty text ends it.
    void setSearch(const QString& text, bool matchCase);
    // Selects the first match at or after (line, column), or the last one before it when
    // backwards, wrapping around, and scrolls it into view. False when there is none.
    bool findFrom(int line, int column, bool backwards);
    // The match after (or before) the selected one, wrapping around.
    bool findNext(bool backwards);
    // Line and column of the selected match, if one is selected.
    std::optional<std::pair<int, int>> selectedMatch() const;
    // The first line in view.
    int topLine() const;

    // Background colour (the text colour is the font colour).
    QColor Color() const;
    void setColor(const QColor& color);
    QColor fontColor() const;
    void setFontColor(const QColor& color);

signals:
    // The matches counted, in slices between events: which one is selected (1-based, 0
    // when none is) and how many there are. Sent again as lines arrive.
    void searchCounted(qint64 current, qint64 total);
    // The lines changed, told with the layout that shows them: replaced (cleared or set
    // anew), the oldest dropped, or else only appended to.
    void linesChanged(bool replaced, bool dropped);
    // The caret moved, or the selection changed, by the keyboard, the mouse or a call.
    void caretMoved();
    // The selected text changed (not only the caret within an empty selection).
    void selectionChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    friend class TMemoAccessible; // places characters with the metrics the pane draws with
    struct Impl;
    std::unique_ptr<Impl> d;

    void scheduleLayout(bool appended = false);
    // Lays out at the next turn of the event loop.
    void queueLayout();
    void layoutNow();
    void updateScrollRanges();
    void dragTo(const QPoint& viewportPos);
    void scrollIntoView(int line, int fromColumn, int toColumn);
    void countAfterPaint();
    // The caret (MemoCaret.cpp): a move of the keyboard's table, selecting when select.
    void moveCaret(int move, bool select);
    void keepCaretInView();
    qreal caretX() const;
    void paintCaret(QPainter& painter) const;
    void tellSelection();
    void countSome();
};
