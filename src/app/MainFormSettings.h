// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's part in the settings store: the descriptions of its classes for
// the component text form, and its store AutoPropertiesStore1 as designed.
class TfrmMain;
class TAutoPropertiesStore;

// Describes TfrmMain and names the classes of the controls Qt cannot tell apart (the
// pages, the masked port field).
void RegisterMainFormClasses(TfrmMain& form);
// The group bar, its groups and their items (the bar leaves its description to the
// program that keeps it).
void RegisterOutLookBarClasses();
// The store with its design settings, still loading: its Loaded step restores.
TAutoPropertiesStore* CreateSettingsStore(TfrmMain& form);
