// Placeholder until the session handlers land.
#include "app/MainForm.h"

// Gives TfrmMain's session members empty bodies: WireSession connects nothing, and the login,
// logoff, client event and keep-alive handlers return at once without using their arguments.
void TfrmMain::WireSession() {}
void TfrmMain::LoginAction(QObject*) {}
void TfrmMain::LoginCLick(QObject*, TAutoOutLookItem*) {}
void TfrmMain::LogoffExecute(QObject*) {}
void TfrmMain::LogoffClick(QObject*, TAutoOutLookItem*) {}
void TfrmMain::FTPConnect() {}
void TfrmMain::FTPDisconnect() {}
void TfrmMain::FTPStatus(const std::string&) {}
void TfrmMain::FTPError(int, const std::string&) {}
void TfrmMain::FTPFailure(bool&, int) {}
void TfrmMain::NOOPClick(QObject*) {}
void TfrmMain::Timer1Timer(QObject*) {}
