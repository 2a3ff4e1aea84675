// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/streaming/TextParser.h"

#include "platform/system/Exception.h"

#include <cerrno>
#include <cstdlib>
#include <strings.h>

namespace {

// Turns component text into a TTextObject tree by recursive descent. Lexer cuts the text into
// tokens, and Parser keeps one of them, tok_, as its lookahead: a parsing method starts with tok_
// on the first token of its construct and leaves it on the token after. Binary data is the
// exception, read by Lexer straight from the characters. Malformed text ends in an Exception that
// names the line. In a token, the value fields count only for the types that set them.
struct Token {
    enum Type { End, Ident, Integer, Float, String, Symbol };
    Type type = End;
    std::string text; // Ident: the name; String: the bytes
    int64_t integer = 0;
    double real = 0;
    char symbol = 0;
    int line = 1;
};

// Being noreturn, it lets value() and compound() end in a call to it without returning a value.
[[noreturn]] void fail(const std::string& message, int line) {
    throw Exception(message + " on line " + std::to_string(line));
}

// Plain ASCII ranges keep the locale out of it, so bytes from 128 up are never letters.
bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isHexDigit(char c) {
    return isDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
int hexValue(char c) {
    // Holds only for characters that isHexDigit accepts. Setting bit 0x20 makes a capital small:
    // 'B' becomes 'b', which gives 1 + 10 = 11.
    return isDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
}
bool sameText(const std::string& a, const char* b) {
    return strcasecmp(a.c_str(), b) == 0;
}

// Views the text without copying it, so the text must outlive the lexer. Reading only moves
// forward.
class Lexer {
public:
    explicit Lexer(std::string_view text) : s_(text) {}

    Token next() {
        skipBlanks();
        Token t;
        t.line = line_;
        // The end is a token of type End, and asking again gives End again.
        if (pos_ >= s_.size()) return t;
        const char c = s_[pos_];
        if (isLetter(c)) {
            t.type = Token::Ident;
            const size_t start = pos_;
            // Dots are part of the name, so a path such as Font.Name is one token.
            while (pos_ < s_.size() && (isLetter(s_[pos_]) || isDigit(s_[pos_]) || s_[pos_] == '.'))
                ++pos_;
            t.text = std::string(s_.substr(start, pos_ - start));
        } else if (isDigit(c) || ((c == '-' || c == '+') && isDigit(peek(1))) ||
                   (c == '$' && isHexDigit(peek(1)))) {
            // A sign or $ starts a number only with a digit right behind it. Otherwise it becomes
            // a symbol, as the + between two strings does.
            number(t);
        } else if (c == '\'' || c == '#') {
            t.type = Token::String;
            t.text = stringLiteral();
        } else {
            t.type = Token::Symbol;
            t.symbol = c;
            ++pos_;
        }
        return t;
    }

    // The hex digits after "{" up to "}", as bytes; blanks and line breaks between them
    // do not count.
    std::string binary() {
        std::string bytes;
        // Holds the first digit of a pair, or -1 between pairs. For 4A the 4 waits here, then 4 <<
        // 4 | 10 gives the byte 74.
        int pending = -1;
        for (;;) {
            skipBlanks();
            if (pos_ >= s_.size()) fail("Invalid binary value", line_);
            const char c = s_[pos_++];
            if (c == '}') break;
            if (!isHexDigit(c)) fail("Invalid binary value", line_);
            if (pending < 0) {
                pending = hexValue(c);
            } else {
                bytes.push_back(char(pending << 4 | hexValue(c)));
                pending = -1;
            }
        }
        // An odd count of digits leaves half a byte over and fails; "{}" gives no bytes.
        if (pending >= 0) fail("Invalid binary value", line_);
        return bytes;
    }

private:
    // Past the end this gives a zero byte, which matches nothing the callers test for, so they
    // need no bounds check of their own.
    char peek(size_t ahead) const { return pos_ + ahead < s_.size() ? s_[pos_ + ahead] : '\0'; }

    void skipBlanks() {
        // Control characters count as blanks. The unsigned cast matters where char is signed:
        // bytes from 128 up would be negative there and be skipped too.
        while (pos_ < s_.size() && static_cast<unsigned char>(s_[pos_]) <= ' ') {
            // The only place that counts lines, which is enough because no token runs across a
            // line break.
            if (s_[pos_] == '\n') ++line_;
            ++pos_;
        }
    }

    void number(Token& t) {
        const size_t start = pos_;
        if (s_[pos_] == '$') {
            ++pos_;
            uint64_t v = 0;
            size_t digits = 0;
            while (pos_ < s_.size() && isHexDigit(s_[pos_])) {
                v = v << 4 | uint64_t(hexValue(s_[pos_++]));
                // Counts digits, leading zeros included. Sixteen fill the 64 bits; one more would
                // push the top ones out.
                if (++digits > 16) fail("Invalid integer value", t.line);
            }
            // The count of digits, not the value, picks the width: $FFFFFFFF is -1, while
            // $0FFFFFFFF has nine digits and is 4294967295.
            t.type = Token::Integer;
            // Eight digits or fewer are a 32-bit pattern, as the toolkit writes them.
            t.integer = digits <= 8 ? int64_t(int32_t(uint32_t(v))) : int64_t(v);
            return;
        }
        // Steps over the sign or first digit, which next() has already checked.
        ++pos_;
        while (pos_ < s_.size() && isDigit(s_[pos_]))
            ++pos_;
        bool real = false;
        if (peek(0) == '.' && isDigit(peek(1))) {
            real = true;
            pos_ += 2;
            while (pos_ < s_.size() && isDigit(s_[pos_]))
                ++pos_;
        }
        // An exponent needs a digit after its optional sign: 2e5 is a Float, but 2em is the
        // Integer 2 followed by the name em.
        if ((peek(0) == 'e' || peek(0) == 'E') &&
            (isDigit(peek(1)) || ((peek(1) == '-' || peek(1) == '+') && isDigit(peek(2))))) {
            real = true;
            pos_ += 2;
            while (pos_ < s_.size() && isDigit(s_[pos_]))
                ++pos_;
        }
        const std::string text(s_.substr(start, pos_ - start));
        // strtod and strtoll report a range error through errno and do not reset it, so it is
        // cleared first and tested after the conversion.
        errno = 0;
        if (real) {
            t.type = Token::Float;
            t.real = std::strtod(text.c_str(), nullptr);
        } else {
            t.type = Token::Integer;
            t.integer = std::strtoll(text.c_str(), nullptr, 10);
        }
        if (errno == ERANGE) fail("'" + text + "' is not a valid number", t.line);
    }

    // Quoted runs ('' inside one is a quote) and #n codes, with nothing between them.
    std::string stringLiteral() {
        // 'It''s'#13 gives It's and the byte 13. A blank ends the literal; pieces further apart
        // are joined with + in Parser::value().
        std::string bytes;
        while (pos_ < s_.size() && (s_[pos_] == '\'' || s_[pos_] == '#')) {
            if (s_[pos_] == '#') {
                bytes.push_back(char(characterCode()));
                continue;
            }
            ++pos_;
            for (;;) {
                // A quoted run must close on its own line, so a missing quote is reported there
                // and does not swallow the lines below.
                if (pos_ >= s_.size() || s_[pos_] == '\n' || s_[pos_] == '\r')
                    fail("Unterminated string", line_);
                const char c = s_[pos_++];
                if (c != '\'') {
                    bytes.push_back(c);
                } else if (peek(0) == '\'') {
                    bytes.push_back('\'');
                    ++pos_;
                } else {
                    break;
                }
            }
        }
        return bytes;
    }

    int characterCode() {
        ++pos_;
        const bool hex = peek(0) == '$';
        if (hex) ++pos_;
        int code = 0;
        size_t digits = 0;
        while (pos_ < s_.size() && (hex ? isHexDigit(s_[pos_]) : isDigit(s_[pos_]))) {
            code = code * (hex ? 16 : 10) + hexValue(s_[pos_++]);
            // Tested at each digit, so a long run fails before the int can overflow. The largest
            // codes are #255 and #$FF.
            if (code > 255) fail("Invalid string constant", line_);
            ++digits;
        }
        if (digits == 0) fail("Invalid string constant", line_);
        return code;
    }

    std::string_view s_;
    size_t pos_ = 0;
    int line_ = 1;
};

class Parser {
public:
    // Loads the first token, since object() starts by looking at tok_.
    explicit Parser(std::string_view text) : lexer_(text) { advance(); }

    TTextObject object() {
        if (!isObjectKeyword()) fail("'object' expected", tok_.line);
        const Depth depth(*this);
        TTextObject o;
        o.line = tok_.line;
        advance();
        o.name = ident();
        if (isSymbol(':')) {
            advance();
            o.className = ident();
        } else {
            // A header with a single name gives the class: "object TPanel" has className TPanel
            // and an empty name. The clear() is needed because a moved-from string may hold
            // anything.
            o.className = std::move(o.name);
            o.name.clear();
        }
        skipIndex();
        for (;;) {
            if (tok_.type != Token::Ident)
                fail(tok_.type == Token::End ? "'end' expected" : "Identifier expected", tok_.line);
            if (sameText(tok_.text, "end")) {
                advance();
                return o;
            }
            // Keywords win over property names in any letter case, so a property named Inline
            // would be read as a child. Properties and children may be mixed, but each list keeps
            // only its own order.
            if (isObjectKeyword()) {
                o.children.push_back(object());
            } else {
                o.properties.push_back(property());
            }
        }
    }

private:
    // Nesting bound, so a damaged text cannot exhaust the stack.
    static constexpr int kMaxDepth = 200;
    // Objects and values share one count: an object takes level 1, the value of its property 2, an
    // element of a list in it 3. The destructor gives the level back, also when an exception
    // passes.
    struct Depth {
        explicit Depth(Parser& p) : parser(p) {
            if (++parser.depth_ > kMaxDepth) fail("Nesting too deep", parser.tok_.line);
        }
        ~Depth() { --parser.depth_; }
        Parser& parser;
    };

    void advance() { tok_ = lexer_.next(); }

    bool isSymbol(char c) const { return tok_.type == Token::Symbol && tok_.symbol == c; }
    bool isObjectKeyword() const {
        return tok_.type == Token::Ident &&
               (sameText(tok_.text, "object") || sameText(tok_.text, "inherited") ||
                sameText(tok_.text, "inline"));
    }

    void expect(char c) {
        if (!isSymbol(c)) fail(std::string("'") + c + "' expected", tok_.line);
        advance();
    }

    std::string ident() {
        if (tok_.type != Token::Ident) fail("Identifier expected", tok_.line);
        std::string name = std::move(tok_.text);
        advance();
        return name;
    }

    // "[n]" after a header or "item": the position of an inherited child; not used.
    void skipIndex() {
        if (!isSymbol('[')) return;
        advance();
        if (tok_.type != Token::Integer) fail("Number expected", tok_.line);
        advance();
        expect(']');
    }

    TTextProperty property() {
        TTextProperty p;
        p.line = tok_.line;
        p.path = ident();
        expect('=');
        p.value = value();
        return p;
    }

    TTextValue value() {
        const Depth depth(*this);
        TTextValue v;
        v.line = tok_.line;
        switch (tok_.type) {
        case Token::Integer:
            v.kind = TTextValue::Integer;
            v.integer = tok_.integer;
            advance();
            return v;
        case Token::Float:
            v.kind = TTextValue::Float;
            v.real = tok_.real;
            advance();
            return v;
        case Token::String:
            v.kind = TTextValue::String;
            v.text = std::move(tok_.text);
            advance();
            // The joined pieces form one value, which keeps the line of its first piece.
            while (isSymbol('+')) {
                advance();
                if (tok_.type != Token::String) fail("String expected", tok_.line);
                v.text += tok_.text;
                advance();
            }
            return v;
        case Token::Ident:
            v.kind = TTextValue::Ident;
            v.text = ident();
            return v;
        case Token::Symbol:
            return compound(v);
        case Token::End:
            break;
        }
        fail("Invalid property value", tok_.line);
    }

    TTextValue compound(TTextValue& v) {
        switch (tok_.symbol) {
        case '[':
            v.kind = TTextValue::Set;
            advance();
            // "[]" is the empty set. After a comma a name must follow, so "[fsBold,]" fails.
            if (!isSymbol(']')) {
                v.names.push_back(ident());
                while (isSymbol(',')) {
                    advance();
                    v.names.push_back(ident());
                }
            }
            expect(']');
            return v;
        case '(':
            v.kind = TTextValue::List;
            advance();
            while (!isSymbol(')')) {
                // Elements stand side by side without commas. Testing for the end here names the
                // missing bracket, where value() would only report an invalid value.
                if (tok_.type == Token::End) fail("')' expected", tok_.line);
                v.list.push_back(value());
            }
            advance();
            return v;
        case '<':
            v.kind = TTextValue::Collection;
            advance();
            // Needs no test for the end of the text, as item() fails on anything but the word
            // "item".
            while (!isSymbol('>'))
                v.items.push_back(item());
            advance();
            return v;
        case '{':
            v.kind = TTextValue::Binary;
            // Must come before advance(): the lexer now stands right behind the "{". Taken as
            // tokens, 4A would fall apart into the number 4 and the name A.
            v.text = lexer_.binary();
            advance();
            return v;
        default:
            fail("Invalid property value", tok_.line);
        }
    }

    TTextItem item() {
        if (tok_.type != Token::Ident || !sameText(tok_.text, "item")) fail("'item' expected", tok_.line);
        advance();
        skipIndex();
        TTextItem it;
        for (;;) {
            if (tok_.type != Token::Ident)
                fail(tok_.type == Token::End ? "'end' expected" : "Identifier expected", tok_.line);
            if (sameText(tok_.text, "end")) break;
            it.properties.push_back(property());
        }
        advance();
        return it;
    }

    Lexer lexer_;
    Token tok_;
    int depth_ = 0;
};

} // namespace

// The tree holds its own copies of all strings, so the text may go once this returns.
TTextObject ParseComponentText(std::string_view text) {
    Parser parser(text);
    return parser.object();
}
