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
    void Append(const QString& line);
    int LineCount() const;
    QString Line(int index) const;
    QStringList Lines() const;
    void SetLines(const QStringList& lines);

    QString SelectedText() const;
    // Selection from (line, column) to (line, column), end exclusive.
    void Select(int fromLine, int fromColumn, int toLine, int toColumn);
    void SelectAll();
    void CopyToClipboard() const;

    // Background colour (the text colour is the font colour).
    QColor Color() const;
    void SetColor(const QColor& color);
    QColor FontColor() const;
    void SetFontColor(const QColor& color);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
