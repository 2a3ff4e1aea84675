// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TfrmMain: the one working window. It owns every component of the program; its
// behaviour lives in event handlers defined in the folder of their subsystem.
#include "cipher/Diamond.h"
#include "core/key/KeyInForce.h"
#include "core/record/ReplySummary.h"
#include "core/sites/StatusLine.h"
#include "platform/system/RunGuarded.h"

#include <QMainWindow>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QTimer;
class TAutoOutLookBar;
class TAutoOutLookBarStore;
class TAutoOutLookItem;
class TAutoOutLookPopupMenu;
class TAutoPropertiesStore;
class TMemo;
class TMemoFindBar;
class TNMFTP;
class TRegIniFile;
class SessionLog;
class TSplashScreen;
class TSpokenNotice;
class TStatusLines;

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    // Builds the window from its design, keys the cipher, lets the settings store
    // restore, then runs FormCreate.
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The splash to release at the first activation (not owned until then).
    void setSplash(TSplashScreen* splash) { SplashScreen = splash; }

    // --- Components (names as the design gives them) ---
    TAutoOutLookBar* OutLookBar = nullptr;
    QSplitter* Splitter1 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusPanels[3] = {};
    TSpokenNotice* ReplyNotice = nullptr; // nothing to see: a reply's summary for screen readers
    QMenuBar* MainMenu = nullptr;
    QMenu* File1 = nullptr;
    QAction* SaveOutput1 = nullptr;       // "Save Output...": the pane's text to a file
    QAction* ProtectPasswords1 = nullptr; // "Protect Saved Passwords...": where their key lives
    QAction* UnlockPasswords1 = nullptr;  // "Unlock Saved Passwords...": their key asked for again
    QAction* KeepSessionLogs1 = nullptr;  // "Keep Session Logs": a log per site, checkable
    QAction* DesktopNotices1 = nullptr;   // "Desktop Notifications": a word while out of sight
    QAction* Exit1 = nullptr;
    QMenu* View1 = nullptr;
    QAction* ShowTimes1 = nullptr; // "Show Times": each pane line's time in a gutter
    QMenu* Help1 = nullptr;
    QAction* About1 = nullptr;

    QLabel* Label1 = nullptr;
    QComboBox* SiteName = nullptr;
    QPushButton* bbNew = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Hostname = nullptr;
    QPushButton* bbSave = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* LoginName = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* Port = nullptr;
    QPushButton* bbDelete = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* Password = nullptr;
    QPushButton* bbLogin = nullptr;
    QPushButton* bbLogoff = nullptr;
    QCheckBox* NOOP = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QComboBox* Security = nullptr; // "Security": how the site's connection is protected

    QGroupBox* GroupBox1 = nullptr;
    QComboBox* CommandText = nullptr;
    TMemo* Memo = nullptr;
    TMemoFindBar* FindBar = nullptr; // below the pane, opened by Ctrl+F
    QMenu* MemoPopup = nullptr;
    QAction* CopyMemo = nullptr;
    QAction* MemoFont = nullptr;
    QAction* MemoColor = nullptr;

    TNMFTP* FTP = nullptr;
    QObject* ActionList1 = nullptr;
    QAction* Login = nullptr;
    QAction* Logoff = nullptr;
    TDiamond SAP;
    QTimer* Timer1 = nullptr;
    TAutoOutLookBarStore* AutoOutLookBarStore1 = nullptr;
    TAutoOutLookPopupMenu* AutoOutLookPopupMenu1 = nullptr;
    QAction* Color = nullptr;
    QAction* GroupFont = nullptr;
    QAction* ShortCutFont = nullptr;
    TAutoPropertiesStore* AutoPropertiesStore1 = nullptr;

    // --- Start-up and shut-down (app/) ---
    void FormCreate(QObject* Sender);
    void FormActivate(QObject* Sender);
    void FormCloseQuery(QObject* Sender, bool& CanClose);
    void PumpingDelay(int milliseconds);
    void LoadLists();
    // RegAccess on the sites key; reopened when a called-off close released it.
    TRegIniFile& Sites();
    // State-panel and message-panel texts.
    QLabel* StatePanel() const { return StatusPanels[0]; }
    // Shows the connection state in the state panel, named for a reader as it reads (app/).
    void ShowState(const QString& text);
    QLabel* MessagePanel() const { return StatusPanels[2]; }

    // --- Site profiles (profiles/) ---
    void SiteNameClick(QObject* Sender);
    void SiteNameChange(QObject* Sender);
    void bbNewClick(QObject* Sender);
    void bbSaveClick(QObject* Sender);
    void bbDeleteClick(QObject* Sender);
    void RefreshSiteList();

    // --- The saved passwords' key (profiles/) ---
    // Keys SAP with the key in force, asking for a master password where one protects
    // it; when the key cannot be had, the passwords stay locked and the status says why.
    // changed is what another program changed, when that is why the key is read again.
    void KeySavedPasswords(const std::string& changed = {});
    // At creation: KeySavedPasswords, and a box when the passwords stay locked.
    void KeySavedPasswordsAtStart();
    // Before a password is read, written or sent under SAP's key: true while it is the
    // key in force, the new one read where another program changed it; false when the
    // passwords are locked (LockedWhy names what changed and why it could not be read).
    bool SavedKeyInForce();
    // The box text: prefix, why the passwords are locked, consequence, the way out.
    QString LockedNotice(const char* prefix, const char* consequence) const;
    // Before LOGiN: the key in force is held, or, locked, the operator typed the password;
    // otherwise the box says why nothing is sent.
    bool LoginPasswordReady();
    // After a key change that another program's open transaction kept from wiping the
    // old key's pages from the store file: the status says so until a retry wipes them.
    void WipeOldPagesOnceFree();
    void ProtectPasswordsClick(QObject* Sender);
    void UnlockPasswordsClick(QObject* Sender);
    bool PasswordsLocked() const { return !LockedWhy.empty(); }
    KeyInForce SavedKey;   // the key SAP is keyed with, and how it was reached
    std::string LockedWhy; // why the key is not in force; empty when it is

    // --- Session (session/) ---
    void LoginAction(QObject* Sender);
    void LoginCLick(QObject* Sender, TAutoOutLookItem* Item);
    void LogoffExecute(QObject* Sender);
    void LogoffClick(QObject* Sender, TAutoOutLookItem* Item);
    void FTPConnect();
    void FTPDisconnect();
    // Each status text of lines, in order; the pane takes them at once.
    void FTPStatus(const TStatusLines& lines);
    void FTPError(int number, const std::string& text);
    void FTPFailure(bool& handled, int transaction);
    void NOOPClick(QObject* Sender);
    void Timer1Timer(QObject* Sender);

    // --- The operator's record (session/) ---
    void KeepSessionLogsClick(QObject* Sender);
    // A new session's record: its log for site when logs are kept, and no goodbye yet.
    void StartSessionLog(const QString& site);
    // A log that cannot be written says so once, in the message panel.
    void ShowRecordNotice(const std::string& text);
    void DesktopNoticesClick(QObject* Sender);
    void ShowTimesClick(QObject* Sender);
    // An exchange's final reply: the pane shows its end, a screen reader hears its summary
    // and the desktop is told of it when worth a word.
    void FTPReplyDone(int code, const std::string& text, int milliseconds);
    // A long wait or a failure is worth a word from the desktop.
    void NotifyReplyDone(int code, const std::string& text, int milliseconds);
    // A notification named after the site, and the urgency hint, while the window is not
    // the active one and notifications are on.
    void NotifyOutOfSight(const std::string& text);
    // Tells a screen reader the summary of the exchange that just ended (session/).
    void AnnounceReply(int code);

    // --- Commands (commands/) ---
    void CommandTextKeyPress(QObject* Sender, char& Key);
    void CommandTextClick(QObject* Sender);

    // --- View customisation (app/) ---
    void ColorClick(QObject* Sender);
    void GroupFontClick(QObject* Sender);
    void ShortCutFontClick(QObject* Sender);
    void MemoFontClick(QObject* Sender);
    void MemoColorClick(QObject* Sender);
    void CopyMemoClick(QObject* Sender);
    void SaveOutputClick(QObject* Sender);
    void PageControl1Change(QObject* Sender);

    // --- The keyboard's reach (app/) ---
    QAction* GoToCommand1 = nullptr;    // Ctrl+K: every bar item found by typing
    QAction* NextRegion1 = nullptr;     // F6: the bar, the page, the pane in turn
    QAction* PreviousRegion1 = nullptr; // Shift+F6: the other way round
    void GoToCommandClick(QObject* Sender);
    void NextRegionClick(QObject* Sender);
    void PreviousRegionClick(QObject* Sender);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Layout of the design, one function per area.
    void CreateComponents();
    void CreateSiteInfoPage();
    void CreateOutputPage();
    void CreateStatusBar();
    void CreateMenus();
    void SetTabOrder();
    // Wiring of each subsystem's handlers to the controls' events.
    void WireApp();
    void WireProfiles();
    void WireSession();
    void WireCommands();
    void WireView();
    void WirePasswordProtection();
    void WireKeyboardReach();
    void MoveFocusRegion(int step);
    QWidget* PageRegionFocus() const;
    void WireRecord();
    // Runs handler, with sender as its Sender, under the error box each time sender emits
    // signal: the one way a control's event reaches a handler that takes only the sender.
    template <typename Sender, typename Signal>
    void WireHandler(Sender* sender, Signal signal, void (TfrmMain::*handler)(QObject*)) {
        connect(sender, signal, this,
                [this, sender, handler] { RunGuarded([&] { (this->*handler)(sender); }); });
    }
    // Builds the bar's store, categories and first-start groups from the catalogue.
    void CreateCatalogue();

    bool FActivated = false;
    std::unique_ptr<TRegIniFile> RegAccess;
    // FTPStatus's: the trim of lines that come in pieces, and the lines for the pane.
    StatusTrim statusTrim;
    std::vector<std::string_view> statusShown;
    TSplashScreen* SplashScreen = nullptr;
    // The session log, and what it said of itself during the login under way.
    std::unique_ptr<SessionLog> sessionLog;
    QString loggedSite;
    std::string recordNotice;
    // The session under way said goodbye (QUIT went out): its close is no drop.
    bool goodbyeSent = false;
    int noticeMilliseconds = 0; // an exchange this long is worth a word
    bool tornDown = false;      // set as the window is destroyed
    // What a screen reader speaks as an exchange ends while the window is active.
    ReplySummary replySummary;
};
