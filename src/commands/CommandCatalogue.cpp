// Placeholder until the catalogue lands.
#include "app/MainForm.h"

void TfrmMain::CreateCatalogue() {}
void TfrmMain::WireCommands() {}
void TfrmMain::CommandTextKeyPress(QObject*, char&) {}
void TfrmMain::CommandTextClick(QObject*) {}
