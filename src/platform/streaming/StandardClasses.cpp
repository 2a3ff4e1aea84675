// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/streaming/StandardClasses.h"

#include "platform/streaming/ClassInfo.h"
#include "platform/streaming/FontValue.h"
#include "platform/system/Win1252.h"
#include "platform/widgets/Memo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

namespace {

// Qt's "no limit" for a line edit; the toolkit says 0.
constexpr int kQtMaxLength = 32767;

// Describes Qt widgets and timers under the toolkit's class names, giving each property a getter
// and a setter and, where one applies, a default, a range or a stored test. The templates caption,
// enabled and font add shared properties to a builder and return it, so a register function can go
// on chaining before it calls Register. Text passes as bytes, converted with toBytes on reading
// and fromBytes on writing. RegisterStandardClasses runs all the register functions.
QStringList toTextList(const std::vector<std::string>& lines) {
    QStringList list;
    list.reserve(qsizetype(lines.size()));
    for (const auto& line : lines)
        list << fromBytes(line);
    return list;
}

std::vector<std::string> toByteLines(const QStringList& list) {
    std::vector<std::string> lines;
    lines.reserve(size_t(list.size()));
    for (const auto& line : list)
        lines.push_back(toBytes(line));
    return lines;
}

// Fits a widget that has text() and setText(), as labels, push buttons and check boxes do.
template <class W> TClassBuilder<W>& caption(TClassBuilder<W>& b) {
    return b.string(
        "Caption", [](W& w) { return toBytes(w.text()); },
        [](W& w, const std::string& v) { w.setText(fromBytes(v)); });
}

template <class W> TClassBuilder<W>& enabled(TClassBuilder<W>& b) {
    // Reads the widget's own flag and not isEnabled(), which is also false while a parent is
    // disabled. A control on a disabled form thus still reports its own setting.
    return b.boolean(
        "Enabled", [](W& w) { return !w.testAttribute(Qt::WA_ForceDisabled); },
        [](W& w, bool v) { w.setEnabled(v); }, true);
}

template <class W> TClassBuilder<W>& font(TClassBuilder<W>& b) {
    // The stored test tells a font set on the widget itself from one that comes down from its
    // parent.
    return b
        .template object<TFontValue>(
            "Font", "TFont", [](W& w) { return WidgetFont(w); },
            [](W& w, const TFontValue& f) { SetWidgetFont(w, f); })
        .stored([](W& w) { return HasOwnFont(w); });
}

QTabWidget* tabWidgetOf(QWidget& page) {
    // QTabWidget keeps its pages in an inner stacked widget, so the direct parent of a page is not
    // the tab widget and the search has to climb. A widget outside any tab widget gives null.
    for (QWidget* w = page.parentWidget(); w; w = w->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(w)) return tabs;
    return nullptr;
}

// A window's Left and Top are those of its client area, as its size is.
void moveTo(QWidget& w, int left, int top) {
    // setGeometry places the client area, where move() would place the frame of a top-level
    // window. Passing the current size back keeps it unchanged.
    w.setGeometry(QRect(QPoint(left, top), w.geometry().size()));
}

void registerControl() {
    // Each setter changes one number and hands back the current value of its partner, so the four
    // properties can be set in any order.
    TClassBuilder<QWidget>("TControl")
        .integer(
            "Left", [](QWidget& w) { return w.geometry().x(); },
            [](QWidget& w, int64_t v) { moveTo(w, int(v), w.geometry().y()); })
        .integer(
            "Top", [](QWidget& w) { return w.geometry().y(); },
            [](QWidget& w, int64_t v) { moveTo(w, w.geometry().x(), int(v)); })
        .integer(
            "Width", [](QWidget& w) { return w.width(); },
            [](QWidget& w, int64_t v) { w.resize(int(v), w.height()); })
        .integer(
            "Height", [](QWidget& w) { return w.height(); },
            [](QWidget& w, int64_t v) { w.resize(w.width(), int(v)); })
        .Register();
}

void registerForm() {
    TClassBuilder<QMainWindow> b("TForm", "TControl");
    b.qtClass("QMainWindow")
        .string(
            "Caption", [](QMainWindow& w) { return toBytes(w.windowTitle()); },
            [](QMainWindow& w, const std::string& v) { w.setWindowTitle(fromBytes(v)); })
        .identifier(
            "Color", kColorIdents,
            [](QMainWindow& w) { return QColorToColor(w.palette().color(w.backgroundRole()), clBtnFace); },
            [](QMainWindow& w, int64_t v) {
                // The palette is changed as a copy and set back as a whole. The role is the one
                // the getter reads, so a colour that is set can be read again.
                QPalette p = w.palette();
                p.setColor(w.backgroundRole(), ColorToQColor(TColor(v)));
                w.setPalette(p);
            },
            clBtnFace);
    font(b).Register();
}

void registerLabel() {
    TClassBuilder<QLabel> b("TLabel", "TControl");
    b.qtClass("QLabel");
    caption(b);
    font(b)
        .boolean(
            "WordWrap", [](QLabel& l) { return l.wordWrap(); }, [](QLabel& l, bool v) { l.setWordWrap(v); },
            false)
        .Register();
}

void registerButtons() {
    TClassBuilder<QPushButton> button("TButton", "TControl");
    button.qtClass("QPushButton");
    caption(button);
    enabled(button);
    font(button).Register();

    TClassBuilder<QCheckBox> check("TCheckBox", "TControl");
    check.qtClass("QCheckBox");
    caption(check);
    check.boolean(
        "Checked", [](QCheckBox& c) { return c.isChecked(); }, [](QCheckBox& c, bool v) { c.setChecked(v); },
        false);
    enabled(check);
    font(check).Register();
}

void registerEdits() {
    TClassBuilder<QLineEdit> edit("TEdit", "TControl");
    edit.qtClass("QLineEdit");
    enabled(edit);
    // No limit is 0 outside and 32767 inside: the getter turns 32767 into 0, and the setter turns
    // 0 or less into 32767. A limit of 20 passes unchanged both ways.
    font(edit)
        .integer(
            "MaxLength", [](QLineEdit& e) { return e.maxLength() == kQtMaxLength ? 0 : e.maxLength(); },
            [](QLineEdit& e, int64_t v) { e.setMaxLength(v <= 0 ? kQtMaxLength : int(v)); }, 0)
        .range(0, kQtMaxLength)
        .string(
            "PasswordChar",
            [](QLineEdit& e) {
                // Only the echo mode is kept, not the character: after "#" is set, "*" is read
                // back. Plain text reads as one zero byte, not as an empty string, which matches
                // the default given below.
                return e.echoMode() == QLineEdit::Password ? std::string("*") : std::string(1, '\0');
            },
            [](QLineEdit& e, const std::string& v) {
                // An empty string and a leading zero byte both show the text; any other first
                // character hides it.
                e.setEchoMode(v.empty() || v[0] == '\0' ? QLineEdit::Normal : QLineEdit::Password);
            },
            std::string(1, '\0'))
        .boolean(
            "ReadOnly", [](QLineEdit& e) { return e.isReadOnly(); },
            [](QLineEdit& e, bool v) { e.setReadOnly(v); }, false)
        .string(
            "Text", [](QLineEdit& e) { return toBytes(e.text()); },
            [](QLineEdit& e, const std::string& v) { e.setText(fromBytes(v)); })
        .Register();
    // Adds no property to TEdit, and names no Qt class because QLineEdit already stands for TEdit.
    TClassBuilder<QLineEdit>("TMaskEdit", "TEdit").Register();
}

void registerComboBox() {
    TClassBuilder<QComboBox> b("TComboBox", "TControl");
    b.qtClass("QComboBox")
        .integer(
            "DropDownCount", [](QComboBox& c) { return c.maxVisibleItems(); },
            [](QComboBox& c, int64_t v) { c.setMaxVisibleItems(int(v)); }, 8)
        .range(0, INT32_MAX);
    enabled(b);
    // setCurrentText replaces the text of an editable box. In a fixed list it selects the matching
    // item and does nothing when there is none.
    font(b)
        .string(
            "Text", [](QComboBox& c) { return toBytes(c.currentText()); },
            [](QComboBox& c, const std::string& v) { c.setCurrentText(fromBytes(v)); })
        .stringList(
            "Items",
            [](QComboBox& c) {
                QStringList items;
                for (int i = 0; i < c.count(); ++i)
                    items << c.itemText(i);
                return toByteLines(items);
            },
            // New items leave the typed text as it is.
            [](QComboBox& c, const std::vector<std::string>& lines) {
                // Must be read before clear(), which empties the line edit too.
                const QString text = c.currentText();
                c.clear();
                c.addItems(toTextList(lines));
                if (c.isEditable()) {
                    // Filling an empty box can select its first item and so overwrite the text.
                    // Deselecting clears the line edit as well, so the old text goes in last.
                    c.setCurrentIndex(-1);
                    c.setEditText(text);
                } else {
                    // Selects the former text again at its new place: with B chosen from A, B and
                    // new items B, C, index 0 is selected. findText gives -1 for a text that is
                    // gone, which leaves nothing selected.
                    c.setCurrentIndex(c.findText(text));
                }
            })
        .Register();
}

void registerMemo() {
    TClassBuilder<TMemo>("TMemo", "TControl")
        .qtClass("TMemo")
        .identifier(
            "Color", kColorIdents, [](TMemo& m) { return QColorToColor(m.Color(), clWindow); },
            [](TMemo& m, int64_t v) { m.setColor(ColorToQColor(TColor(v))); }, clWindow)
        .object<TFontValue>(
            "Font", "TFont",
            [](TMemo& m) {
                // The colour comes from the memo's own fontColor(), not from WidgetFont as in the
                // font template, so the three parts are gathered and set one by one here.
                return TFontValue{m.font(), QColorToColor(m.fontColor(), clWindowText), WidgetCharset(m)};
            },
            [](TMemo& m, const TFontValue& f) {
                m.setFont(f.Font);
                m.setFontColor(ColorToQColor(f.Color));
                SetWidgetCharset(m, f.Charset);
            })
        .stored([](TMemo& m) { return HasOwnFont(m); })
        .stringList(
            "Lines", [](TMemo& m) { return toByteLines(m.Lines()); },
            [](TMemo& m, const std::vector<std::string>& lines) { m.setLines(toTextList(lines)); })
        .Register();
}

void registerPages() {
    TClassBuilder<QTabWidget>("TPageControl", "TControl")
        .qtClass("QTabWidget")
        .reference(
            "ActivePage", [](QTabWidget& t) -> QObject* { return t.currentWidget(); },
            [](QTabWidget& t, QObject* page) {
                auto* w = qobject_cast<QWidget*>(page);
                // Checked before anything changes: an object that is no widget, or a widget that
                // is no page of this control, raises. Null passes and leaves the current page as
                // it is.
                if (page && (!w || t.indexOf(w) < 0)) throw Exception("Invalid property value");
                if (w) t.setCurrentWidget(w);
            })
        .Register();
    // Has no TControl parent, so a page has no Left, Top, Width or Height here; the tab widget
    // lays its pages out.
    TClassBuilder<QWidget>("TTabSheet")
        .string(
            "Caption",
            [](QWidget& page) {
                // The caption is the text of the tab, which belongs to the tab widget and not to
                // the page. Outside a tab widget it reads as empty, and setting it does nothing.
                QTabWidget* tabs = tabWidgetOf(page);
                return tabs ? toBytes(tabs->tabText(tabs->indexOf(&page))) : std::string();
            },
            [](QWidget& page, const std::string& v) {
                if (QTabWidget* tabs = tabWidgetOf(page))
                    tabs->setTabText(tabs->indexOf(&page), fromBytes(v));
            })
        .Register();

    // The caption template does not fit here, as a group box has title() in place of text().
    TClassBuilder<QGroupBox> group("TGroupBox", "TControl");
    group.qtClass("QGroupBox")
        .string(
            "Caption", [](QGroupBox& g) { return toBytes(g.title()); },
            [](QGroupBox& g, const std::string& v) { g.setTitle(fromBytes(v)); });
    font(group).Register();
}

void registerOthers() {
    TClassBuilder<QStatusBar>("TStatusBar", "TControl").qtClass("QStatusBar").Register();
    // Without TControl as parent, Width is free to mean the thickness of the handle instead of the
    // widget's width.
    TClassBuilder<QSplitter>("TSplitter")
        .qtClass("QSplitter")
        .integer(
            "Width", [](QSplitter& s) { return s.handleWidth(); },
            [](QSplitter& s, int64_t v) { s.setHandleWidth(int(v)); })
        .range(0, INT32_MAX)
        .Register();
    TClassBuilder<QTimer>("TTimer")
        .qtClass("QTimer")
        .boolean(
            "Enabled", [](QTimer& t) { return t.isActive(); },
            [](QTimer& t, bool v) {
                // start() runs with the interval set so far, and setInterval on a running timer
                // restarts it with the new one. Enabled and Interval can therefore be set in
                // either order.
                if (v) {
                    t.start();
                } else {
                    t.stop();
                }
            },
            true)
        .integer(
            "Interval", [](QTimer& t) { return t.interval(); },
            [](QTimer& t, int64_t v) { t.setInterval(int(v)); }, 1000)
        .range(0, INT32_MAX)
        .Register();
}

} // namespace

// Descriptions go in ahead of those that name them: TFont before the classes with a Font, TControl
// before its descendants. A new class belongs after its parent.
void RegisterStandardClasses() {
    RegisterFontClass();
    registerControl();
    registerForm();
    registerLabel();
    registerButtons();
    registerEdits();
    registerComboBox();
    registerMemo();
    registerPages();
    registerOthers();
}
