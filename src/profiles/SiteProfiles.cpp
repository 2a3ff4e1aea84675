// Placeholder until the site handlers land.
#include "app/MainForm.h"

void TfrmMain::WireProfiles() {}
void TfrmMain::SiteNameClick(QObject*) {}
void TfrmMain::SiteNameChange(QObject*) {}
void TfrmMain::bbNewClick(QObject*) {}
void TfrmMain::bbSaveClick(QObject*) {}
void TfrmMain::bbDeleteClick(QObject*) {}
void TfrmMain::RefreshSiteList() {}
