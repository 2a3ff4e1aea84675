// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainForm.h"

#include "app/AccessibleNames.h"
#include "app/MainFormSettings.h"
#include "app/SplashForm.h"
#include "app/StoreKeptOpen.h"
#include "core/Version.h"
#include "core/record/SessionLog.h"
#include "core/sites/SiteSave.h"
#include "core/sites/SiteSecurity.h"
#include "persistence/aprstore.h"
#include "platform/dialogs/Application.h"
#include "platform/ftp/NMFTP.h"
#include "platform/outlookbar/AutoOutLookBar.h"
#include "platform/registry/RegIniFile.h"
#include "platform/registry/RegistryStore.h"
#include "platform/widgets/Anchors.h"
#include "platform/widgets/FontSubstitutes.h"
#include "platform/widgets/HiddenEchoAccessibility.h"
#include "platform/widgets/InstantMnemonic.h"
#include "platform/widgets/Memo.h"
#include "platform/widgets/MemoFindBar.h"
#include "platform/widgets/SpokenNotice.h"
#include "profiles/SecurityField.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Builds the main window in code, sets it going and takes it down. Small helpers make, name and
// place controls at fixed pixel positions, and the Create methods keep the pointers in the form's
// members. The settings store and the Wire steps work on those members, so creation comes before
// both. Closing runs the close query and then the store; the destructor gives the store a last
// turn, silences the controls and deletes the client before the base class frees the rest.
const char* const kNote =
    "If Zefrun hangs or crashes on disconnect, get the Zefrun  to remove the ! from the "
    "Goodbye banner file. Glftpd will not send a proper quit response and that is what "
    "Zefrun is looking for...";

// The height is in pixels, not points, so it does not follow the screen's dots per inch and stays
// in step with controls that are placed in pixels too.
QFont designFont(const char* family, int pixelHeight, bool bold = false) {
    QFont font(family);
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

// The parent owns the control. A negative width means position only, and the height is then
// ignored; a caller that gives a width must give a height as well, or -1 reaches setGeometry.
template <typename W>
W* place(QWidget* parent, const char* name, int left, int top, int width = -1, int height = -1) {
    auto* w = new W(parent);
    w->setObjectName(name);
    if (width < 0) {
        w->move(left, top);
    } else {
        w->setGeometry(left, top, width, height);
    }
    return w;
}

QLabel* label(QWidget* parent, const char* name, int left, int top, const char* text) {
    auto* l = place<QLabel>(parent, name, left, top);
    l->setText(text);
    // No layout sizes these labels, so each must be fitted to its text here, and fitted again
    // after a later change of font, as Label7 is.
    l->adjustSize();
    return l;
}

QPushButton* button(QWidget* parent, const char* name, int left, int top, const char* caption) {
    auto* b = place<QPushButton>(parent, name, left, top, 75, 25);
    b->setText(caption);
    ClickAtOnceOnMnemonic(b);
    return b;
}

QComboBox* editableCombo(QWidget* parent, const char* name, int left, int top, int width) {
    auto* c = place<QComboBox>(parent, name, left, top, width, 21);
    c->setEditable(true);
    // Enter in the field must not add the typed text to the list by itself; entries come from the
    // program.
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setDuplicatesEnabled(true);
    return c;
}

} // namespace

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent) {
    const std::shared_ptr<RegistryStore> store = StoreKeptOpen();
    setObjectName("frmMain");
    SetApplicationMainWindow(this);
    CreateComponents();
    KeySavedPasswordsAtStart();
    RegisterMainFormClasses(*this);
    AutoPropertiesStore1 = CreateSettingsStore(*this);
    AutoPropertiesStore1->Loaded();
    WireApp();
    WireProfiles();
    WireSession();
    WireCommands();
    WireView();
    WirePasswordProtection();
    WireKeyboardReach();
    WireRecord();
    FormCreate(this);
}

TfrmMain::~TfrmMain() {
    tornDown = true;
    // Saves only when no save has succeeded since the restore (a failed save at close).
    RunGuarded([this] { AutoPropertiesStore1->Destroy(this); });
    // Controls going away emit focus and change signals; no handler may run on a half
    // destroyed window.
    for (QWidget* w : findChildren<QWidget*>())
        w->blockSignals(true);
    for (QAction* a : findChildren<QAction*>())
        a->blockSignals(true);
    // The client's events may still fire while it closes; its handlers check for themselves.
    delete FTP;
    FTP = nullptr;
    delete SplashScreen;
}

void TfrmMain::CreateComponents() {
    InstallFontSubstitutes();
    setWindowTitle(kWindowCaption);
    setFont(designFont("MS Sans Serif", 11));
    setGeometry(203, 111, 620, 457);
    setMinimumSize(620, 457);

    FTP = new TNMFTP(this);
    FTP->setObjectName("FTP");
    ActionList1 = new QObject(this);
    ActionList1->setObjectName("ActionList1");
    Login = new QAction("LOGiN", ActionList1);
    Login->setObjectName("Login");
    Logoff = new QAction("LOGOFF", ActionList1);
    Logoff->setObjectName("Logoff");
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(60000);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName("Splitter1");
    Splitter1->setHandleWidth(3);
    Splitter1->setChildrenCollapsible(false);
    OutLookBar = new TAutoOutLookBar(Splitter1);
    OutLookBar->setObjectName("OutLookBar");
    PageControl1 = new QTabWidget(Splitter1);
    PageControl1->setObjectName("PageControl1");
    Splitter1->addWidget(OutLookBar);
    Splitter1->addWidget(PageControl1);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({150, width() - 153});
    setCentralWidget(Splitter1);
    Splitter1->handle(1)->setCursor(Qt::SizeHorCursor);

    CreateSiteInfoPage();
    CreateOutputPage();
    CreateStatusBar();
    CreateMenus();
    CreateCatalogue();
    SetTabOrder();
    NameControls(*this);
    // The PASSWORD field and the masked prompts tell no reader their text.
    KeepHiddenEchoesOffAccessibility();
}

void TfrmMain::CreateSiteInfoPage() {
    // Made without a parent; addTab gives it one, and with it an owner.
    TabSheet1 = new QWidget();
    TabSheet1->setObjectName("TabSheet1");
    PageControl1->addTab(TabSheet1, "SiTE Info");
    QWidget* page = TabSheet1;

    Label1 = label(page, "Label1", 8, 8, "SiTE NAME");
    SiteName = editableCombo(page, "SiteName", 8, 24, 169);
    bbNew = button(page, "bbNew", 192, 24, "&NEW");
    Label2 = label(page, "Label2", 8, 56, "HOST NAME OR IP");
    Hostname = place<QLineEdit>(page, "Hostname", 8, 72, 153, 21);
    bbSave = button(page, "bbSave", 192, 67, "&SAVE");
    Label3 = label(page, "Label3", 8, 104, "LOGIN");
    LoginName = place<QLineEdit>(page, "LoginName", 8, 120, 81, 21);
    // The limits hold for typing only, as a validator does: a longer text the program
    // sets from the store is shown and saved whole, never cut.
    LoginName->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QString(".{0,%1}").arg(kLoginFieldLength)), LoginName));
    Label5 = label(page, "Label5", 96, 104, "PORT");
    Port = place<QLineEdit>(page, "Port", 96, 120, 49, 21);
    // The pattern also accepts no digits at all, so the field can be emptied while typing.
    Port->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QString("[0-9]{0,%1}").arg(kPortFieldDigits)), Port));
    bbDelete = button(page, "bbDelete", 192, 109, "&DELETE");
    Label4 = label(page, "Label4", 8, 152, "PASSWORD");
    Password = place<QLineEdit>(page, "Password", 8, 168, 153, 21);
    Password->setEchoMode(QLineEdit::Password);
    // The style's own echo is a bullet on most platforms; the design shows "*".
    Password->setStyleSheet("lineedit-password-character: 42");
    bbLogin = button(page, "bbLogin", 192, 152, "LOGiN");
    bbLogoff = button(page, "bbLogoff", 192, 184, "LOGOFF");
    NOOP = place<QCheckBox>(page, "NOOP", 8, 208, 153, 17);
    NOOP->setText("Stay connected (NOOP)");
    // Given a fixed box instead of being made by label, which would fit it to its text: this one
    // is long and has to wrap within 329 pixels.
    Label6 = place<QLabel>(page, "Label6", 8, 240, 329, 41);
    Label6->setWordWrap(true);
    Label6->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label6->setText(kNote);
    Label7 = label(page, "Label7", 16, 312, "- BETA RELEASE -");
    Label7->setFont(designFont("Lucida Console", 19, true));
    Label7->adjustSize();
    // Right of the buttons, where the design left the page free.
    Label8 = label(page, "Label8", 280, 8, "SECURITY");
    Security = place<QComboBox>(page, "Security", 280, 24, 97, 21);
    Security->addItems(SecurityNames());
    ShowSecurity(Security, TFtpSecurity::Explicit);
}

void TfrmMain::CreateOutputPage() {
    TabSheet2 = new QWidget();
    TabSheet2->setObjectName("TabSheet2");
    PageControl1->addTab(TabSheet2, "Output");
    auto* layout = new QVBoxLayout(TabSheet2);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    GroupBox1 = new QGroupBox("Manual Command", TabSheet2);
    GroupBox1->setObjectName("GroupBox1");
    // The box has no layout to work out its height. The command field inside starts at 16 and is
    // 21 high, so it ends at 37 of the 41 pixels.
    GroupBox1->setFixedHeight(41);
    layout->addWidget(GroupBox1);
    CommandText = editableCombo(GroupBox1, "CommandText", 8, 16, 434);
    CommandText->setMaxVisibleItems(10);
    AnchorLeftTopRight(CommandText);

    Memo = new TMemo(TabSheet2);
    Memo->setObjectName("Memo");
    Memo->setFont(designFont("Terminal", 12));
    // The stretch of 1 gives the pane all the height that the group box and the find bar leave.
    layout->addWidget(Memo, 1);
    FindBar = new TMemoFindBar(Memo, TabSheet2);
    FindBar->addShortcutsTo(TabSheet2);
    layout->addWidget(FindBar);

    MemoPopup = new QMenu(this);
    MemoPopup->setObjectName("MemoPopup");
    CopyMemo = MemoPopup->addAction("Copy");
    CopyMemo->setObjectName("CopyMemo");
    CopyMemo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    // The key works only while the pane itself has the focus, so Ctrl+C in another field still
    // copies from that field. This scope needs the action added to Memo below; being in the popup
    // menu alone would not tie the key to the pane.
    CopyMemo->setShortcutContext(Qt::WidgetShortcut);
    Memo->addAction(CopyMemo);
    MemoFont = MemoPopup->addAction("Font...");
    MemoFont->setObjectName("MemoFont");
    MemoColor = MemoPopup->addAction("Color...");
    MemoColor->setObjectName("MemoColor");
    // Without this policy Qt would not emit the signal connected below. The point it carries is
    // relative to the viewport, while popup wants screen coordinates, so it is mapped.
    Memo->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Memo, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { MemoPopup->popup(Memo->viewport()->mapToGlobal(at)); });
}

void TfrmMain::CreateStatusBar() {
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setFixedHeight(19);
    const struct {
        int width;
        Qt::Alignment alignment;
        const char* text;
    } panels[3] = {{60, Qt::AlignCenter, "OFFLINE"}, {50, Qt::AlignCenter, ""}, {50, Qt::AlignLeft, ""}};
    for (int i = 0; i < 3; ++i) {
        auto* panel = new QLabel(panels[i].text, StatusBar1);
        panel->setObjectName(QString("StatusPanel%1").arg(i));
        panel->setAlignment(panels[i].alignment | Qt::AlignVCenter);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        if (i < 2) panel->setFixedWidth(panels[i].width);
        panel->setMinimumWidth(panels[i].width);
        StatusBar1->addWidget(panel, i == 2 ? 1 : 0);
        StatusPanels[i] = panel;
    }
    ReplyNotice = new TSpokenNotice(StatusBar1);
    ReplyNotice->setObjectName("ReplyNotice");
    setStatusBar(StatusBar1);
}

void TfrmMain::CreateMenus() {
    struct Entry {
        QAction* TfrmMain::*action; // null: a separator
        const char* caption;
        const char* name;
        const char* shortcut; // portable text; empty for none
        bool checkable;
    };
    struct Menu {
        QMenu* TfrmMain::*menu;
        const char* caption;
        const char* name;
        std::vector<Entry> entries;
    };
    const Menu menus[] = {
        {&TfrmMain::File1,
         "&File",
         "File1",
         {{&TfrmMain::SaveOutput1, "Save Output...", "SaveOutput1", "Ctrl+S", false},
          {&TfrmMain::ProtectPasswords1, "Protect Saved Passwords...", "ProtectPasswords1", "", false},
          {&TfrmMain::UnlockPasswords1, "Unlock Saved Passwords...", "UnlockPasswords1", "", false},
          {&TfrmMain::KeepSessionLogs1, "Keep Session Logs", "KeepSessionLogs1", "", true},
          {&TfrmMain::DesktopNotices1, "Desktop Notifications", "DesktopNotices1", "", true},
          {nullptr, "", "", "", false},
          {&TfrmMain::Exit1, "E&xit", "Exit1", "Ctrl+Q", false}}},
        {&TfrmMain::View1, "&View", "View1", {{&TfrmMain::ShowTimes1, "Show Times", "ShowTimes1", "", true}}},
        {&TfrmMain::Help1, "&Help", "Help1", {{&TfrmMain::About1, "&About...", "About1", "", false}}},
    };
    MainMenu = menuBar();
    MainMenu->setObjectName("MainMenu");
    for (const Menu& m : menus) {
        QMenu* menu = this->*m.menu = MainMenu->addMenu(m.caption);
        menu->setObjectName(m.name);
        for (const Entry& e : m.entries) {
            if (!e.action) {
                menu->addSeparator();
                continue;
            }
            QAction* action = this->*e.action = menu->addAction(e.caption);
            action->setObjectName(e.name);
            if (*e.shortcut) action->setShortcut(QKeySequence(QString::fromLatin1(e.shortcut)));
            action->setCheckable(e.checkable);
        }
    }
}

void TfrmMain::SetTabOrder() {
    // The bar just before the page's first control: Shift+Tab from LOGiN reaches it.
    QWidget* order[] = {OutLookBar, bbLogin,  Hostname, LoginName, Password, SiteName, bbNew,
                        bbSave,     bbDelete, Port,     NOOP,      bbLogoff, Security};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    // The close query first (log off, release RegAccess, cut the history), then, if the
    // window may close, the settings store saves what the query left; a failed save is
    // shown and the close goes on.
    bool canClose = true;
    try {
        FormCloseQuery(this, canClose);
        // Called even when the query above has refused; the store is handed canClose and has to
        // look at it.
        AutoPropertiesStore1->CloseQuery(this, canClose);
    } catch (const std::exception& error) {
        HandleException(error);
        // An exception that gets this far keeps the window open, whichever of the two steps raised
        // it.
        canClose = false;
    }
    event->setAccepted(canClose);
}

bool TfrmMain::event(QEvent* event) {
    // Comes with every activation, not just the first, so FormActivate must bear being run again.
    // It is guarded because exceptions must not pass through Qt's event handling, and the event
    // then goes on to the base class as usual.
    if (event->type() == QEvent::WindowActivate) RunGuarded([this] { FormActivate(this); });
    return QMainWindow::event(event);
}
