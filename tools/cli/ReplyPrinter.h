// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The replies of a run on standard output, each line written as it arrives (the lines
// that arrive together, once release() is called after them), converted from
// Windows-1252 to UTF-8. As text, one line each, prefixed "NAME: " when many sites
// run; as JSON, one object a command, {"site": ..., "command": ..., "lines": [...],
// "code": ...} ("site" only when many sites run; "code" null for a reply cut off), one
// object a line of output. With JSON a site that fails gets {"site": ..., "error": ...,
// "exit": ...} (added to the object of the reply the failure cut off, if any), and each
// command it then leaves unsent {"command": ..., "skipped": true}.
//
// Sites running at once share the output: a line, and a JSON object, is written whole,
// never torn by another site's, and never held behind another site's. A piece of a line
// too long for the client is written as a line of its own, as it comes. A JSON object is
// held until it is complete; one that grows past kHeldJson goes out as it is, with
// "more": true (and "partial": true when its last line goes on), and the reply goes on
// in the next object of the site, so no reply is ever held in memory whole. Alone on the
// output, a long line is written as one line and a JSON object streams as it comes.
#include <QByteArray>
#include <QString>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

// The standard output that the sites of a run share.
struct RunOutput {
    std::FILE* file;
    std::mutex mutex;
};

class ReplyPrinter {
public:
    enum class Colour { Drop, Keep };
    static constexpr qsizetype kHeldJson = 1 << 20;

    // site: the name to put in "site" and, when many sites run, to prefix lines with; a
    // one-site run streams a JSON object from its first line on.
    ReplyPrinter(RunOutput& output, bool json, Colour colour, const std::string& site, bool manySites);
    ~ReplyPrinter();
    ReplyPrinter(const ReplyPrinter&) = delete;
    ReplyPrinter& operator=(const ReplyPrinter&) = delete;

    void begin(const std::string& command);
    // One status text of the reply, with its line end; or, when continues, a piece of a
    // long line without one, whose rest follows: the line is written as one, and the
    // output is held for it until its last piece.
    void line(std::string_view status, bool continues = false);
    // Writes the whole lines that line() holds: those that came in one piece together go
    // out in one write.
    void release();
    // The reply is complete: code is its reply code.
    void end(int code);
    // The reply will not complete: a line begun is ended, a JSON object begun is closed
    // with a null code.
    void abandon();
    // The site failed: as Abandon, and with JSON its object, why in words and its exit
    // code, in the object of a reply begun or in one of its own.
    void failed(const std::string& why, int exitCode);
    // With JSON, the object of a command left unsent.
    void skipped(const std::string& command);

private:
    // Longest end of a piece held back for the next one; a longer cut-off sequence is
    // left to be dropped in two halves.
    static constexpr std::size_t kMostCarried = 4096;

    // The text of a status text without its line end, or of a piece.
    QString text(std::string_view status, bool piece) const;
    // status with what the piece before held back in front of it, and when it is itself
    // a piece, without an escape sequence its end cuts off.
    std::string_view joined(std::string_view status, bool continues, std::string& storage);
    // The end of a text line: a reset first when the line wrote colours.
    QByteArray lineEnd() const;
    // Writes bytes after the lines held.
    void put(const QByteArray& bytes);
    // Writes the lines held; the caller holds the output.
    void writeHeld();
    void finish(const QByteArray& tail);
    void putObject(const QByteArray& object);
    // Writes the JSON object held, marked to go on in the next one, which it begins.
    void spill();

    RunOutput& output_;
    bool json_;
    Colour colour_;
    QByteArray prefix_;   // "NAME: " for text lines, "\"site\":NAME," for JSON
    QByteArray siteJson_; // "\"site\":NAME", always
    qsizetype holdLimit_; // bytes of a JSON object held before it streams
    bool open_ = false;   // a JSON object begun and not finished
    bool firstLine_ = true;
    bool inLine_ = false;   // pieces of a long line written, its last one not yet
    bool coloured_ = false; // the line being written holds a colour sequence
    // The end of the last piece that began an escape sequence, read with the next piece.
    std::string carried_;
    QByteArray header_; // the start of the JSON object of the command
    QByteArray pending_;
    std::string held_;                       // whole text lines not yet written, each with its line end
    std::unique_lock<std::mutex> streaming_; // the output, taken for one object
};
