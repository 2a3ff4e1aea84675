// SPDX-License-Identifier: GPL-3.0-or-later
// The main window on the store ZEFRUN_REGISTRY names, changed by the user as the argument
// says ("old" or "new"), then closed: the close saves its settings. Says "closing" just
// before the close, so a crash trial can aim its kill at the save.
#include "app/MainForm.h"
#include "platform/dialogs/TApplication.h"
#include "platform/outlookbar/AutoOutLookBar.h"
#include "platform/outlookbar/AutoOutLookGroup.h"
#include "platform/widgets/Memo.h"

#include <QComboBox>
#include <cstdio>
#include <cstring>

namespace {

struct Look {
    QRect geometry;
    QColor barColor;
    int barWidth;
    const char* caption;
    const char* font;
    const char* history;
};

const Look kOld{{210, 120, 640, 480}, QColor(0x12, 0x34, 0x56), 160, "old group", "Courier", "site old"};
const Look kNew{{250, 150, 700, 520}, QColor(0x65, 0x43, 0x21), 200, "new group", "Arial", "site new"};

void apply(TfrmMain& form, const Look& look) {
    form.setGeometry(look.geometry);
    form.OutLookBar->setColor(look.barColor);
    form.OutLookBar->setBarWidth(look.barWidth);
    for (int g = 0; g < form.OutLookBar->groupCount(); ++g)
        form.OutLookBar->group(g)->setCaption(QString("%1 %2").arg(look.caption).arg(g));
    form.CommandText->clear();
    for (int i = 0; i < 10; ++i)
        form.CommandText->addItem(QString("%1 %2").arg(look.history).arg(i));
    QFont font(look.font);
    font.setPixelSize(13);
    form.Memo->setFont(font);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 || (std::strcmp(argv[1], "old") != 0 && std::strcmp(argv[1], "new") != 0)) {
        std::fprintf(stderr, "usage: %s old|new\n", argv[0]);
        return 2;
    }
    TApplication app(argc, argv);
    TfrmMain form;
    form.show();
    QApplication::processEvents();
    apply(form, std::strcmp(argv[1], "old") == 0 ? kOld : kNew);
    QApplication::processEvents();
    std::puts("closing");
    std::fflush(stdout);
    if (!form.close()) return 1;
    QApplication::processEvents();
    std::puts("closed");
    return 0;
}
