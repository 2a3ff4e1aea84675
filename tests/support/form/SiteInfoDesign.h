// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The controls of the "SiTE Info" page as the window's design places them, written down
// once for the tests: where each stands, its size where the design fixes one, its text.
#include <QRect>
#include <vector>

struct DesignedControl {
    const char* name;
    QRect geometry;   // width and height 0: not fixed by the design
    const char* text; // nullptr: not checked here
};

inline const std::vector<DesignedControl>& SiteInfoDesign() {
    static const std::vector<DesignedControl> controls = {
        {.name = "Label1", .geometry = {8, 8, 0, 0}, .text = "SiTE NAME"},
        {.name = "SiteName", .geometry = {8, 24, 169, 21}, .text = ""},
        {.name = "bbNew", .geometry = {192, 24, 75, 25}, .text = "&NEW"},
        {.name = "Label2", .geometry = {8, 56, 0, 0}, .text = "HOST NAME OR IP"},
        {.name = "Hostname", .geometry = {8, 72, 153, 21}, .text = ""},
        {.name = "bbSave", .geometry = {192, 67, 75, 25}, .text = "&SAVE"},
        {.name = "Label3", .geometry = {8, 104, 0, 0}, .text = "LOGIN"},
        {.name = "LoginName", .geometry = {8, 120, 81, 21}, .text = ""},
        {.name = "Label5", .geometry = {96, 104, 0, 0}, .text = "PORT"},
        {.name = "Port", .geometry = {96, 120, 49, 21}, .text = ""},
        {.name = "bbDelete", .geometry = {192, 109, 75, 25}, .text = "&DELETE"},
        {.name = "Label4", .geometry = {8, 152, 0, 0}, .text = "PASSWORD"},
        {.name = "Password", .geometry = {8, 168, 153, 21}, .text = ""},
        {.name = "bbLogin", .geometry = {192, 152, 75, 25}, .text = "LOGiN"},
        {.name = "bbLogoff", .geometry = {192, 184, 75, 25}, .text = "LOGOFF"},
        {.name = "NOOP", .geometry = {8, 208, 153, 17}, .text = "Stay connected (NOOP)"},
        {.name = "Label6", .geometry = {8, 240, 329, 41}, .text = nullptr},
        {.name = "Label7", .geometry = {16, 312, 0, 0}, .text = "- BETA RELEASE -"},
    };
    return controls;
}
