// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Descriptions of the toolkit's standard classes over Qt's widgets: TControl (Left,
// Top, Width, Height), TForm (QMainWindow), TLabel, TButton (QPushButton), TCheckBox,
// TEdit (QLineEdit), TMaskEdit (a TEdit, named with SetComponentClass), TComboBox,
// TMemo, TPageControl (QTabWidget), TTabSheet (a page, named with SetComponentClass),
// TGroupBox, TStatusBar, TSplitter, TTimer, and TFont. Registered before the first
// look-up of any description.
void RegisterStandardClasses();
