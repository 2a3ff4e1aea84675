// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <thread>
// Qt reads the metadata of every image format plugin the first time it reads an image
// file: the style's icons read as the window's menu bar is made. This has a worker do that
// while the splash waits for the display instead. The thread joins when it goes.
std::jthread WarmImageFormats();
