// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The store held open while the main window is created, rather than opened once by each
// of the readers that come and go in it.
#include "platform/registry/RegistryStore.h"

#include <future>
#include <memory>

// The store, or null when it cannot be opened: that failure is left to the readers, which
// meet it and report it as they always do.
std::shared_ptr<RegistryStore> StoreKeptOpen();

// StoreKeptOpen on a worker, started before the splash is shown: the store opens while the
// splash waits for the display, and the window's creation finds it open (a process shares
// one open store). Hold the answer until the window is created, then let it go.
std::future<std::shared_ptr<RegistryStore>> OpenStoreAhead();
