// SPDX-License-Identifier: GPL-3.0-or-later
// The component reader on arbitrary bytes, into a fresh window of the standard classes
// each time: it reads the text or raises the platform's Exception, nothing else.
#include "platform/streaming/Component.h"
#include "platform/streaming/ComponentReader.h"
#include "platform/system/Exception.h"
#include "platform/widgets/Memo.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <cstdint>
#include <string_view>

namespace {

template <class W, class P> W* make(P* parent, const char* name, const char* className = nullptr) {
    auto* w = new W(parent);
    w->setObjectName(name);
    if (className) SetComponentClass(w, className);
    return w;
}

// One of each kind of property the standard classes have: numbers, strings, fonts,
// colours, sets, string lists, component references and the pages' order.
struct Window {
    Window() {
        window.setObjectName("frmFuzz");
        auto* splitter = make<QSplitter>(&window, "Splitter1");
        window.setCentralWidget(splitter);
        auto* pages = make<QTabWidget>(splitter, "Pages");
        auto* page = make<QWidget>(pages, "Page1", "TTabSheet");
        pages->addTab(page, "First");
        make<QLabel>(page, "Label1");
        make<QComboBox>(page, "Combo")->setEditable(true);
        make<QLineEdit>(page, "Edit");
        make<QLineEdit>(page, "Port", "TMaskEdit");
        make<QCheckBox>(page, "Check");
        make<TMemo>(splitter, "Memo");
        window.setStatusBar(make<QStatusBar>(&window, "StatusBar1"));
        make<QTimer>(&window, "Timer1");
    }
    QMainWindow window;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Window w;
    try {
        ReadComponentText(std::string_view(reinterpret_cast<const char*>(data), size), &w.window, &w.window);
    } catch (const Exception&) {
    }
    return 0;
}
