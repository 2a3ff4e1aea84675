// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TMemo: the read-only output pane. Holds lines, not a document, so appending costs the
// same however much it already holds, and repaints at most once per event-loop turn.
#include <QAbstractScrollArea>
#include <QColor>
#include <QString>
#include <QStringList>
#include <memory>

class TMemo : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TMemo(QWidget* parent = nullptr);
    ~TMemo() override;

    void Clear();
    // A line holding line breaks (LF or CR LF) is added as several lines.
    void Append(const QString& line);
    int LineCount() const;
    QString Line(int index) const;
    QStringList Lines() const;
    void setLines(const QStringList& lines);

    QString SelectedText() const;
    // Selection from (line, column) to (line, column), end exclusive.
    void Select(int fromLine, int fromColumn, int toLine, int toColumn);
    void SelectAll();
    // Copies the selection; an empty selection leaves the clipboard as it is.
    void CopyToClipboard() const;

    // Background colour (the text colour is the font colour).
    QColor Color() const;
    void setColor(const QColor& color);
    QColor FontColor() const;
    void setFontColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;

    void scheduleLayout();
    void layoutNow();
    void updateScrollRanges();
    void dragTo(const QPoint& viewportPos);
};
