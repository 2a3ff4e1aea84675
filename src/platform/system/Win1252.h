// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Byte strings <-> Qt text through Windows-1252. The five bytes that code page leaves
// unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the same value,
// so every byte string survives a round trip through a widget.
#include <QString>
#include <string>
#include <string_view>

QString fromBytes(std::string_view bytes);
std::string toBytes(const QString& text);
// True when every character of the text has a Windows-1252 byte.
bool isWin1252(const QString& text);
// One byte's character, and one character's byte (-1 when it has none), for readers and
// writers that go a character at a time.
char16_t charOfByte(unsigned char byte);
int byteOfChar(char32_t c);
