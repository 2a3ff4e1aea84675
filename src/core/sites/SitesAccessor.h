// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The accessor on the sites key, the one way the window and the tools reach the saved
// sites: its current key is "Kolvenbra\SiTES" (StoreLayout.h).
#include <memory>

class TRegIniFile;

// With canCreate the program key and the sites key are created when missing, as the
// window does; without it nothing is created and a missing key gives nothing.
std::unique_ptr<TRegIniFile> OpenSitesAccessor(bool canCreate);
