// Placeholder until the view handlers land.
#include "app/MainForm.h"

void TfrmMain::WireView() {}
void TfrmMain::ColorClick(QObject*) {}
void TfrmMain::GroupFontClick(QObject*) {}
void TfrmMain::ShortCutFontClick(QObject*) {}
void TfrmMain::MemoFontClick(QObject*) {}
void TfrmMain::MemoColorClick(QObject*) {}
void TfrmMain::CopyMemoClick(QObject*) {}
void TfrmMain::PageControl1Change(QObject*) {}
