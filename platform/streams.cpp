/*
 * Converts components to and from the text form "object Name: TClass ... end". The Parser turns
 * the text into tokens and keeps the current one with its line and column. The Reader builds or
 * fills the component tree as the tokens arrive, sets properties through their setters, and
 * resolves component and event references after the whole stream is read. The Writer walks the
 * root's owned components and prints only the stored properties that differ from their defaults,
 * in a form the Reader accepts. The three functions at the end drive one Reader or Writer per
 * call.
 */
#include "platform/streams.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <typeinfo>

#include "platform/controls.h"
#include "platform/sysutils.h"

namespace plotvane {

// The position is built into the message and also kept apart, so callers can show the full text or
// point to the place.
EReadError::EReadError(int line, int column, const std::string& what)
    : Exception("line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what),
      FLine(line), FColumn(column) {}

namespace {

enum class Tok { End, Ident, Integer, Float, String, Symbol };

// Only the fields for its Kind carry meaning: Int for Integer, Float for Float, and Text for
// Ident, String and Symbol. Line and Column mark where the token starts, counted from 1.
struct Token {
    Tok Kind = Tok::End;
    std::string Text;           // identifier, decoded string, or the symbol
    std::int64_t Int = 0;
    long double Float = 0;
    int Line = 1, Column = 1;
};

// Builds the "found ..." part of error messages. Identifiers and symbols are quoted as written,
// integers show their value, and floats and strings stay vague.
std::string Describe(const Token& t) {
    switch (t.Kind) {
        case Tok::End: return "the end of the stream";
        case Tok::Ident: return "\"" + t.Text + "\"";
        case Tok::Integer: return "the number " + std::to_string(t.Int);
        case Tok::Float: return "a number";
        case Tok::String: return "a string";
        case Tok::Symbol: return "\"" + t.Text + "\"";
    }
    return "?";
}

// Writes the code point as one to four UTF-8 bytes, depending on its size. For example, 0xE9
// becomes C3 A9. Callers have already rejected surrogates and values above 0x10FFFF.
void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) out += char(cp);
    else if (cp < 0x800) { out += char(0xC0 | (cp >> 6)); out += char(0x80 | (cp & 0x3F)); }
    else if (cp < 0x10000) { out += char(0xE0 | (cp >> 12)); out += char(0x80 | ((cp >> 6) & 0x3F)); out += char(0x80 | (cp & 0x3F)); }
    else { out += char(0xF0 | (cp >> 18)); out += char(0x80 | ((cp >> 12) & 0x3F)); out += char(0x80 | ((cp >> 6) & 0x3F)); out += char(0x80 | (cp & 0x3F)); }
}

// A lexer that reads one token ahead: Cur is always the next unconsumed token, and each Next
// replaces it. Errors are reported at Cur's start unless SyncToHere moves that position first.
class Parser {
public:
    explicit Parser(std::string_view text) : FText(text) {
        // Editors may start a UTF-8 file with a byte-order mark.
        if (FText.starts_with("\xEF\xBB\xBF")) FPos = FLineStart = 3;
        // Loads the first token, so Cur is valid as soon as the object is built.
        Next();
    }
    const Token& Cur() const { return FCur; }

    [[noreturn]] void Fail(const std::string& what) const { throw EReadError(FCur.Line, FCur.Column, what); }
    [[noreturn]] void Expected(const std::string& what) const { Fail("expected " + what + " but found " + Describe(FCur)); }

    // Symbols are always one character long, so checking the first character is enough.
    bool IsSymbol(char c) const { return FCur.Kind == Tok::Symbol && FCur.Text[0] == c; }
    bool IsIdent(std::string_view word) const { return FCur.Kind == Tok::Ident && SameText(FCur.Text, word); }
    void Symbol(char c) {
        if (!IsSymbol(c)) Expected(std::string("\"") + c + "\"");
        Next();
    }
    // Consumes and returns an identifier. The argument is used only in the error text when the
    // token is something else.
    std::string Ident(const char* what) {
        if (FCur.Kind != Tok::Ident) Expected(what);
        std::string s = FCur.Text;
        Next();
        return s;
    }

    // Blanks are skipped before the position is taken, so Line and Column point at the token's
    // first character. At the end of the text the token stays End.
    void Next() {
        SkipBlank();
        FCur = Token{};
        FCur.Line = FLine;
        FCur.Column = int(FPos - FLineStart) + 1;
        if (FPos >= FText.size()) return;
        const char c = FText[FPos];
        if (IsAlpha(c)) {
            const std::size_t start = FPos;
            while (FPos < FText.size() && (IsAlpha(FText[FPos]) || IsDigit(FText[FPos]))) ++FPos;
            FCur.Kind = Tok::Ident;
            FCur.Text = std::string(FText.substr(start, FPos - start));
            return;
        }
        // A '$' starts a hexadecimal number. A '#' starts a string because a character code such
        // as #10 is a string on its own.
        if (IsDigit(c) || c == '$') return Number();
        if (c == '\'' || c == '#') return String();
        // The symbol token is built before the check, so the error for a stray character reports
        // that character's position.
        FCur.Kind = Tok::Symbol;
        FCur.Text = std::string(1, c);
        ++FPos;
        if (std::string_view("=:[](){}<>,.+-").find(c) == std::string_view::npos)
            Fail(std::string("unexpected character \"") + (c >= 32 && c < 127 ? std::string(1, c) : "#" + std::to_string(std::uint8_t(c))) + "\"");
    }

    // The bytes of a { } block: hexadecimal digit pairs, blanks between them allowed.
    std::vector<std::uint8_t> Binary() {
        // Called while Cur is the '{' symbol, whose character Next has already consumed, so
        // reading starts just after the brace. For example, "{0A ff}" gives the bytes 0x0A and
        // 0xFF.
        std::vector<std::uint8_t> out;
        int high = -1;
        for (;;) {
            SkipBlank();
            // Cur still marks the '{', so SyncToHere moves the error position to the character
            // being read.
            if (FPos >= FText.size()) { SyncToHere(); Fail("binary data is not closed with \"}\""); }
            const char c = FText[FPos];
            if (c == '}') break;
            const int v = HexValue(c);
            if (v < 0) { SyncToHere(); Fail(std::string("expected a hexadecimal digit in binary data but found \"") + c + "\""); }
            ++FPos;
            // high holds the first digit of a pair until its partner arrives, and -1 means no
            // digit is waiting.
            if (high < 0) high = v;
            else { out.push_back(std::uint8_t(high * 16 + v)); high = -1; }
        }
        if (high >= 0) { SyncToHere(); Fail("binary data has an odd number of hexadecimal digits"); }
        ++FPos;  // the closing brace
        // Loads the token after the block, so the caller sees the parser in its usual state.
        Next();
        return out;
    }

private:
    static bool IsAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    static int HexValue(char c) {
        if (IsDigit(c)) return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }
    // Points the error position at the raw character under FPos, for errors found below the token
    // level.
    void SyncToHere() {
        FCur.Line = FLine;
        FCur.Column = int(FPos - FLineStart) + 1;
    }
    void SkipBlank() {
        while (FPos < FText.size()) {
            const char c = FText[FPos];
            // FLineStart records where the new line starts, so columns are measured from it.
            if (c == '\n') { ++FLine; FLineStart = ++FPos; }
            else if (c == ' ' || c == '\t' || c == '\r' || c == '\f') ++FPos;
            else break;
        }
    }
    void Number() {
        const std::size_t start = FPos;
        if (FText[FPos] == '$') {
            ++FPos;
            std::uint64_t v = 0;
            std::size_t digits = 0;
            while (FPos < FText.size() && HexValue(FText[FPos]) >= 0) {
                // Sixteen digits fill 64 bits. A seventeenth digit would overflow, so it is
                // refused.
                if (++digits > 16) Fail("hexadecimal number is too long");
                v = v * 16 + std::uint64_t(HexValue(FText[FPos++]));
            }
            if (digits == 0) Fail("expected hexadecimal digits after \"$\"");
            FCur.Kind = Tok::Integer;
            // The unsigned value becomes the signed one by wrapping, so $FFFFFFFFFFFFFFFF reads as
            // -1.
            FCur.Int = std::int64_t(v);
            return;
        }
        bool isFloat = false;
        while (FPos < FText.size() && IsDigit(FText[FPos])) ++FPos;
        // A '.' counts only when a digit follows it. "12." therefore gives the integer 12 followed
        // by a '.' symbol.
        if (FPos + 1 < FText.size() && FText[FPos] == '.' && IsDigit(FText[FPos + 1])) {
            isFloat = true;
            ++FPos;
            while (FPos < FText.size() && IsDigit(FText[FPos])) ++FPos;
        }
        // An exponent is taken only when digits follow it. In "3e" the 3 stays an integer and "e"
        // becomes the next identifier.
        if (FPos < FText.size() && (FText[FPos] == 'e' || FText[FPos] == 'E')) {
            std::size_t p = FPos + 1;
            if (p < FText.size() && (FText[p] == '+' || FText[p] == '-')) ++p;
            if (p < FText.size() && IsDigit(FText[p])) {
                isFloat = true;
                FPos = p;
                while (FPos < FText.size() && IsDigit(FText[FPos])) ++FPos;
            }
        }
        const std::string_view digits = FText.substr(start, FPos - start);
        if (isFloat) {
            FCur.Kind = Tok::Float;
            FCur.Float = std::strtold(std::string(digits).c_str(), nullptr);
            return;
        }
        FCur.Kind = Tok::Integer;
        // The text has digits only, because a sign is a separate symbol. A value beyond the int64
        // range fails here.
        const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), FCur.Int);
        if (r.ec != std::errc()) Fail("number " + std::string(digits) + " is too large");
    }
    // 'quoted' parts with '' for a quote and #nn character codes, written next to each other.
    void String() {
        FCur.Kind = Tok::String;
        // Quoted parts and #codes placed directly next to each other form one string. For example,
        // 'a'#10'b' gives "a", a newline, and "b".
        while (FPos < FText.size() && (FText[FPos] == '\'' || FText[FPos] == '#')) {
            if (FText[FPos] == '#') {
                ++FPos;
                std::uint32_t code = 0;
                std::size_t digits = 0;
                // #$ takes up to seven hexadecimal digits. A plain # takes up to eight decimal
                // digits.
                if (FPos < FText.size() && FText[FPos] == '$') {
                    ++FPos;
                    while (FPos < FText.size() && HexValue(FText[FPos]) >= 0 && digits < 7) { code = code * 16 + std::uint32_t(HexValue(FText[FPos++])); ++digits; }
                } else {
                    while (FPos < FText.size() && IsDigit(FText[FPos]) && digits < 8) { code = code * 10 + std::uint32_t(FText[FPos++] - '0'); ++digits; }
                }
                if (digits == 0) { SyncToHere(); Fail("expected a character code after \"#\""); }
                // The code must be a Unicode scalar value, so that AppendUtf8 can encode it.
                if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) { SyncToHere(); Fail("character code " + std::to_string(code) + " is not a character"); }
                AppendUtf8(FCur.Text, code);
                continue;
            }
            ++FPos;
            for (;;) {
                if (FPos >= FText.size() || FText[FPos] == '\n' || FText[FPos] == '\r') {
                    Fail("string is not closed before the end of the line");
                }
                if (FText[FPos] == '\'') {
                    // Inside quotes, a doubled quote stands for one quote character. A single
                    // quote ends the part.
                    if (FPos + 1 < FText.size() && FText[FPos + 1] == '\'') { FCur.Text += '\''; FPos += 2; continue; }
                    ++FPos;
                    break;
                }
                FCur.Text += FText[FPos++];
            }
        }
    }

    // A view into the caller's text, which must stay alive as long as the Parser does.
    std::string_view FText;
    std::size_t FPos = 0, FLineStart = 0;
    int FLine = 1;
    Token FCur;
};

// One Reader reads one stream. It collects the components it creates or loads and the references
// it defers, so that it can either finish them all or undo them all.
class Reader {
public:
    Reader(std::string_view text, TComponent* owner) : P(text), FOwner(owner) {}

    // Reads into root, or creates the root when it is null. Returns the root.
    TComponent* Read(TComponent* root) {
        // Tells the error handlers whether the root is owned by this read and may be deleted.
        bool ownRoot = false;
        try {
            // The header's position is copied because the following Next calls overwrite Cur.
            const Token at = P.Cur();
            if (!P.IsIdent("object") && !P.IsIdent("inherited") && !P.IsIdent("inline")) P.Expected("\"object\"");
            P.Next();
            std::string name = P.Ident("a component name");
            std::string cls;
            // When the header has only one identifier, such as "object TChart", that identifier is
            // the class and the name stays empty.
            if (P.IsSymbol(':')) { P.Next(); cls = P.Ident("a class name"); }
            else { cls = name; name.clear(); }
            // A given root may be of a class derived from the stream's class, as a derived form is
            // when it reads its base's stream.
            if (root) {
                if (!root->ClassInfo().InheritsFrom(cls))
                    throw EReadError(at.Line, at.Column, "the stream holds a " + cls + ", not a " + root->ClassName());
            } else {
                const TClassInfo* info = FindClass(cls);
                if (!info || !info->Create) throw EReadError(at.Line, at.Column, "unknown class " + cls);
                root = info->Create(FOwner);
                ownRoot = true;
            }
            // FRoot must be set before any child is read, because children are created with it as
            // owner and looked up through it.
            FRoot = root;
            SetName(*root, name, at);
            root->BeginLoading();
            FLoaded.push_back(root);
            ReadBody(*root);
            // Only blanks may follow the root's "end".
            if (P.Cur().Kind != Tok::End) P.Expected("the end of the stream");
            // References are resolved only now because a property may name a component or handler
            // that appears later in the stream.
            ResolveFixups();
            root->AfterStreamRead();
        } catch (...) {
            // Undo takes the root only when this read created it; a given root's created children
            // are removed one by one instead.
            Undo(ownRoot ? root : nullptr);
            throw;
        }
        try {
            // FLoaded holds the root first and then the children in the order they were read, so
            // Loaded runs in creation order. Errors here no longer go through Undo.
            for (TComponent* c : FLoaded) {
                c->EndReading();
                c->Loaded();
            }
        } catch (...) {
            // A Loaded that refuses its settings: a tree made here goes with the error. A given
            // root keeps what it owns; its owner frees it.
            if (ownRoot) delete root;
            throw;
        }
        return root;
    }

private:
    // A reference waiting for resolution: the object and property to set, the dotted name that was
    // read (empty for nil), and the position used for errors.
    struct Fixup {
        TPersistent* Object;
        const TPropInfo* Prop;
        std::string Name;
        Token At;
    };

    // An empty name, or a name equal to the current one, is not applied. This keeps inherited
    // components from renaming themselves to their own name.
    void SetName(TComponent& c, const std::string& name, const Token& at) {
        if (name.empty() || name == c.Name()) return;
        try {
            c.SetName(name);
        } catch (const Exception& e) {
            throw EReadError(at.Line, at.Column, e.Message());
        }
    }

    // Root fields pointing at new children are cleared first, so the root keeps no dangling
    // pointers.
    void Undo(TComponent* createdRoot) {
        // Only the field matters here. value is discarded, and each field is set back to null on
        // the root.
        for (const auto& [field, value] : FFieldsSet) (void)value, field->Set(*FRoot, nullptr);
        if (createdRoot) {
            delete createdRoot;
            return;
        }
        // Children are deleted in reverse creation order. Inherited children are not in FCreated,
        // so they stay.
        for (auto it = FCreated.rbegin(); it != FCreated.rend(); ++it) delete *it;
        // A given root is taken out of the loading state and gets Loaded, even though its read
        // failed.
        for (TComponent* c : FLoaded)
            if (c == FRoot) {
                c->EndReading();
                c->Loaded();
            }
    }

    // Reads properties and nested objects in any mix until the matching "end". Reaching the end of
    // the text first is an error.
    void ReadBody(TComponent& component) {
        for (;;) {
            if (P.Cur().Kind == Tok::End) P.Expected("\"end\"");
            if (P.IsIdent("end")) {
                P.Next();
                return;
            }
            if (P.IsIdent("object") || P.IsIdent("inherited") || P.IsIdent("inline")) ReadChild(component);
            else ReadProperty(component);
        }
    }

    // Parsed the same way as the root's header: either "name: class" or just "class", then an
    // optional position index.
    void ReadChild(TComponent& parent) {
        const bool inherited = P.IsIdent("inherited");
        P.Next();
        const Token at = P.Cur();
        // Each level is a frame of recursion: a hostile stream must not exhaust the stack.
        if (FDepth >= kMaxNesting)
            throw EReadError(at.Line, at.Column, "components are nested more than " + std::to_string(kMaxNesting) + " deep");
        std::string name = P.Ident("a component name");
        std::string cls;
        Token clsAt = at;
        if (P.IsSymbol(':')) { P.Next(); clsAt = P.Cur(); cls = P.Ident("a class name"); }
        else { cls = name; name.clear(); }
        if (P.IsSymbol('[')) {  // a position index: its order is our order already
            P.Next();
            if (P.Cur().Kind != Tok::Integer) P.Expected("an index");
            P.Next();
            P.Symbol(']');
        }
        // An inherited child already exists under the root from earlier loading. Only its class is
        // checked here; nothing is created.
        TComponent* child = nullptr;
        if (inherited) {
            child = FRoot->FindComponent(name);
            if (!child) throw EReadError(at.Line, at.Column, "inherited component " + name + " does not exist");
            if (!child->ClassInfo().InheritsFrom(cls))
                throw EReadError(at.Line, at.Column, "inherited component " + name + " is a " + child->ClassName() + ", not a " + cls);
        } else {
            const TClassInfo* info = FindClass(cls);
            if (!info || !info->Create) throw EReadError(clsAt.Line, clsAt.Column, "unknown class " + cls);
            // Every new child is owned by the root, whatever its nesting. Nesting affects only the
            // control parent set below.
            child = info->Create(FRoot);
            FCreated.push_back(child);
            SetName(*child, name, at);
            // The visual parent is set only when a control sits inside a windowed control. Other
            // pairings keep just the ownership.
            auto* control = dynamic_cast<TControl*>(child);
            auto* container = dynamic_cast<TWinControl*>(&parent);
            if (control && container) control->SetParent(container);
            // A root field whose name matches the child's name is pointed at the child. If the
            // field's type cannot hold the child's class, the read fails.
            if (const TFieldInfo* field = FRoot->ClassInfo().FindField(name)) {
                if (!field->Set(*FRoot, child))
                    throw EReadError(at.Line, at.Column, "field " + name + " of " + FRoot->ClassName() + " cannot hold a " + cls);
                FFieldsSet.emplace_back(field, child);
            }
        }
        child->BeginLoading();
        // An inherited child may appear more than once in a stream, but it is added to FLoaded
        // only once, so it gets Loaded only once.
        if (std::find(FLoaded.begin(), FLoaded.end(), child) == FLoaded.end()) FLoaded.push_back(child);
        ++FDepth;
        ReadBody(*child);
        --FDepth;
    }

    // Reads "Name = value", or a dotted path such as "Font.Size = 9". Each part of the path before
    // the last must be an object-valued property holding an object.
    void ReadProperty(TPersistent& instance) {
        const Token at = P.Cur();
        TPersistent* target = &instance;
        std::string path = P.Ident("a property name");
        const TPropInfo* prop = target->ClassInfo().FindProperty(path);
        while (P.IsSymbol('.')) {
            if (!prop) throw EReadError(at.Line, at.Column, "unknown property " + path + " of " + target->ClassName());
            if (prop->Kind != tkClass) throw EReadError(at.Line, at.Column, "property " + path + " has no properties of its own");
            target = prop->Object(*target);
            if (!target) throw EReadError(at.Line, at.Column, "property " + path + " holds no object");
            P.Next();
            const std::string part = P.Ident("a property name");
            path += "." + part;
            prop = target->ClassInfo().FindProperty(part);
        }
        if (!prop) throw EReadError(at.Line, at.Column, "unknown property " + path + " of " + target->ClassName());
        // Object and event properties pass the read-only check. The first are rejected by the
        // tkClass case below, and the second are set later through SetMethod.
        if (!prop->Set && prop->Kind != tkClass && prop->Kind != tkMethod)
            throw EReadError(at.Line, at.Column, "property " + path + " is read-only");
        P.Symbol('=');
        // The value's position is kept for errors from the setter and from deferred fixups.
        const Token valueAt = P.Cur();
        TPropValue value;
        switch (prop->Kind) {
            case tkInteger: value = ReadInteger(*prop, path); break;
            case tkFloat: value = ReadFloat(); break;
            case tkBool:
                if (P.IsIdent("True")) value = true;
                else if (P.IsIdent("False")) value = false;
                else P.Expected("True or False");
                P.Next();
                break;
            case tkChar: {
                if (P.Cur().Kind != Tok::String || P.Cur().Text.size() != 1) P.Expected("a string of one character");
                value = P.Cur().Text;
                P.Next();
                break;
            }
            case tkString: value = ReadString(); break;
            case tkEnum: {
                const std::string ident = P.Ident(("a value of " + prop->Enum->Name).c_str());
                const int index = prop->Enum->IndexOf(ident);
                if (index < 0) throw EReadError(valueAt.Line, valueAt.Column, "unknown " + prop->Enum->Name + " value " + ident);
                value = std::int64_t(index);
                break;
            }
            case tkSet: value = ReadSet(*prop->Enum); break;
            case tkClass:
                throw EReadError(valueAt.Line, valueAt.Column, "property " + path + " is an object: set its properties as " + path + ".Name = value");
            case tkComponent:
            case tkMethod: {
                // A reference may be dotted, such as Other.Series1. It is stored with its parts
                // joined and looked up only in ResolveFixups.
                std::string ref = P.Ident(prop->Kind == tkMethod ? "a method name" : "a component name");
                while (P.IsSymbol('.')) { P.Next(); ref += "." + P.Ident("a component name"); }
                // "nil" becomes an empty name, which resolves to a null component or leaves the
                // event unset.
                if (SameText(ref, "nil")) ref.clear();
                (prop->Kind == tkMethod ? FMethodFixups : FComponentFixups).push_back({target, prop, ref, valueAt});
                return;
            }
            // Each list item may itself be a string joined with '+'. "()" gives an empty list.
            case tkStrings: {
                P.Symbol('(');
                std::vector<std::string> items;
                while (!P.IsSymbol(')')) items.push_back(ReadString());
                P.Next();
                value = std::move(items);
                break;
            }
            case tkBinary: {
                if (!P.IsSymbol('{')) P.Expected("\"{\"");
                value = P.Binary();
                break;
            }
        }
        Apply(*target, *prop, value, valueAt);
    }

    // Setter errors are rethrown as EReadError at the value's position. A wrong variant
    // alternative is reported as a value of the wrong kind.
    void Apply(TPersistent& target, const TPropInfo& prop, const TPropValue& value, const Token& at) {
        try {
            prop.Set(target, value);
        } catch (const EReadError&) {
            throw;
        } catch (const Exception& e) {
            throw EReadError(at.Line, at.Column, "cannot set " + prop.Name + ": " + e.Message());
        } catch (const std::bad_variant_access&) {
            throw EReadError(at.Line, at.Column, "cannot set " + prop.Name + ": a value of the wrong kind");
        }
    }

    // Accepts a signed integer, or an identifier when the property maps identifiers to integers,
    // and checks the result against Min..Max. For example, "-5" with a range of 0..100 fails with
    // "value -5 is out of range".
    std::int64_t ReadInteger(const TPropInfo& prop, const std::string& path) {
        const Token at = P.Cur();
        std::int64_t v = 0;
        if (P.Cur().Kind == Tok::Ident) {
            std::optional<std::int64_t> known;
            if (prop.Idents) known = prop.Idents->ToInt(P.Cur().Text);
            if (!known) P.Expected((prop.Idents ? "an integer or a known identifier for " : "an integer for ") + path);
            v = *known;
            P.Next();
        } else {
            const bool negative = P.IsSymbol('-');
            if (negative || P.IsSymbol('+')) P.Next();
            // A float gets its own check here, so the error says an integer was needed rather than
            // a vague mismatch.
            if (P.Cur().Kind == Tok::Float) P.Expected("an integer for " + path);
            if (P.Cur().Kind != Tok::Integer)
                P.Expected((prop.Idents ? "an integer or a known identifier for " : "an integer for ") + path);
            // Negated without overflow: -$8000000000000000 stays the most negative value.
            v = negative ? std::int64_t(0 - std::uint64_t(P.Cur().Int)) : P.Cur().Int;
            P.Next();
        }
        if (v < prop.Min || v > prop.Max)
            throw EReadError(at.Line, at.Column, "value " + std::to_string(v) + " is out of range for " + path + " (" +
                                                     std::to_string(prop.Min) + ".." + std::to_string(prop.Max) + ")");
        return v;
    }

    // Accepts NaN, Inf, and an optional sign before an integer, float or Inf. For example, "-Inf"
    // reads the '-' symbol and then the Inf identifier.
    long double ReadFloat() {
        if (P.IsIdent("NaN")) { P.Next(); return std::numeric_limits<long double>::quiet_NaN(); }
        if (P.IsIdent("Inf")) { P.Next(); return std::numeric_limits<long double>::infinity(); }
        const bool negative = P.IsSymbol('-');
        if (negative || P.IsSymbol('+')) P.Next();
        long double v;
        if (P.Cur().Kind == Tok::Integer) v = (long double)P.Cur().Int;
        else if (P.Cur().Kind == Tok::Float) v = P.Cur().Float;
        else if (P.IsIdent("Inf")) v = std::numeric_limits<long double>::infinity();
        else P.Expected("a number");
        P.Next();
        return negative ? -v : v;
    }

    // Strings joined with '+' across lines.
    std::string ReadString() {
        // The '+' joins let long strings be written across several lines.
        if (P.Cur().Kind != Tok::String) P.Expected("a string");
        std::string s = P.Cur().Text;
        P.Next();
        while (P.IsSymbol('+')) {
            P.Next();
            if (P.Cur().Kind != Tok::String) P.Expected("a string after \"+\"");
            s += P.Cur().Text;
            P.Next();
        }
        return s;
    }

    // Turns "[a, c]" into bits at the values' indices. With a at 0 and c at 2 the result is 5. A
    // comma before the ']' is accepted.
    std::int64_t ReadSet(const TEnumType& type) {
        P.Symbol('[');
        std::uint32_t bits = 0;
        while (!P.IsSymbol(']')) {
            const Token at = P.Cur();
            const std::string ident = P.Ident(("a value of " + type.Name).c_str());
            const int index = type.IndexOf(ident);
            if (index < 0) throw EReadError(at.Line, at.Column, "unknown " + type.Name + " value " + ident);
            bits |= 1u << unsigned(index);
            if (P.IsSymbol(',')) P.Next();
            else if (!P.IsSymbol(']')) P.Expected("\",\" or \"]\"");
        }
        P.Next();
        return bits;
    }

    // Component references first, then event handlers. Every reference is now checked against the
    // complete tree.
    void ResolveFixups() {
        for (const Fixup& f : FComponentFixups) {
            TComponent* c = nullptr;
            if (!f.Name.empty()) {
                // A reference may name the root itself. Any other name is looked up among the
                // root's components.
                if (SameText(f.Name, FRoot->Name())) c = FRoot;
                else c = FRoot->FindComponent(f.Name);
                if (!c) throw EReadError(f.At.Line, f.At.Column, "component " + f.Name + " referred to by " + f.Prop->Name + " does not exist");
            }
            Apply(*f.Object, *f.Prop, TPropValue(c), f.At);
        }
        for (const Fixup& f : FMethodFixups) {
            if (f.Name.empty()) continue;
            // Handlers are bound only to methods the root's class publishes. The result is a
            // type-erased handler, and SetMethod casts it to the event's type.
            const std::optional<std::any> handler = FRoot->ClassInfo().BindMethod(f.Name, *FRoot);
            if (!handler)
                throw EReadError(f.At.Line, f.At.Column, "method " + f.Name + " for " + f.Prop->Name + " is not published by " + FRoot->ClassName());
            try {
                f.Prop->SetMethod(*f.Object, *handler);
            } catch (const std::bad_any_cast&) {
                throw EReadError(f.At.Line, f.At.Column, "method " + f.Name + " does not fit the event " + f.Prop->Name);
            }
            // The handler's name is kept so that the Writer can write it back.
            f.Object->StreamedEventNames[f.Prop->Name] = f.Name;
        }
    }

    // Limits how deep ReadChild can recurse.
    static constexpr int kMaxNesting = 256;

    Parser P;
    int FDepth = 0;
    TComponent* FOwner;
    TComponent* FRoot = nullptr;
    // FLoaded lists every component put into the loading state, including inherited ones. FCreated
    // lists only the children this read made, which are the ones Undo deletes.
    std::vector<TComponent*> FLoaded, FCreated;
    // Root fields pointed at new children, so Undo can set them back to null.
    std::vector<std::pair<const TFieldInfo*, TComponent*>> FFieldsSet;
    std::vector<Fixup> FComponentFixups, FMethodFixups;
};

// ---- Writing ----

std::string QuoteString(std::string_view s) {
    // Printable bytes, including UTF-8 bytes above 127, go inside quotes with each quote doubled.
    // Control bytes become #codes outside the quotes. For example, a'b plus a newline becomes
    // 'a''b'#10.
    std::string out;
    bool open = false;
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 32 || c == 127) {
            if (open) { out += '\''; open = false; }
            out += "#" + std::to_string(c);
            continue;
        }
        if (!open) { out += '\''; open = true; }
        out += ch;
        if (ch == '\'') out += '\'';
    }
    if (open) out += '\'';
    // The empty string still needs a token that reads back as a string.
    if (out.empty()) out = "''";
    return out;
}

// Writes the text that ReadFloat reads back to the same value, including NaN, Inf and -Inf.
std::string FormatFloat(long double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Inf" : "-Inf";
    char buf[64];
    const double d = double(v);
    // When the double conversion loses nothing, the shortest double form is used, which is shorter
    // than the long double one. For example, 0.1 read as a double prints as 0.1.
    const auto r = (long double)d == v ? std::to_chars(buf, buf + sizeof buf, d) : std::to_chars(buf, buf + sizeof buf, v);
    std::string s(buf, r.ptr);
    // Whole values get ".0" so they appear as floats. For example, 3 becomes 3.0, while 1e+20
    // already has an 'e'.
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
}

// Prints the root and the components it owns as nested "object ... end" blocks, two spaces per
// level.
class Writer {
public:
    explicit Writer(const TComponent& root) : FRoot(root) {}

    std::string Write() {
        WriteComponent(FRoot, 0);
        return FOut;
    }

private:
    void Line(int indent, const std::string& text) {
        FOut.append(std::size_t(indent) * 2, ' ');
        FOut += text;
        FOut += '\n';
    }

    void WriteComponent(const TComponent& c, int indent) {
        Line(indent, "object " + (c.Name().empty() ? std::string() : c.Name() + ": ") + c.ClassName());
        WriteProperties(const_cast<TComponent&>(c), "", indent + 1);
        // Each level scans all of the root's components and picks those that belong inside c. A
        // child owned by another component is never written.
        for (int i = 0; i < FRoot.ComponentCount(); ++i) {
            const TComponent* child = FRoot.Components(i);
            if (StreamParent(*child) == &c) WriteComponent(*child, indent + 1);
        }
        Line(indent, "end");
    }

    // Controls are written inside their parent; other components inside the root.
    const TComponent* StreamParent(const TComponent& c) const {
        // A control goes inside its parent only when that parent is also owned by the root.
        // Otherwise it is written directly under the root.
        if (auto* control = dynamic_cast<const TControl*>(&c))
            if (control->Parent() && control->Parent() != &FRoot && control->Parent()->Owner() == &FRoot)
                return control->Parent();
        return &FRoot;
    }

    // Nested object properties are written flat with a dotted prefix, such as Font.Size, which is
    // the path form ReadProperty follows.
    void WriteProperties(TPersistent& obj, const std::string& prefix, int indent) {
        for (const TPropInfo* p : obj.ClassInfo().Properties()) {
            // Properties marked as not stored, or whose IsStored test fails for this object, are
            // skipped.
            if (!p->Stored || (p->IsStored && !p->IsStored(obj))) continue;
            const std::string name = prefix + p->Name;
            if (p->Kind == tkClass) {
                if (TPersistent* nested = p->Object(obj)) WriteProperties(*nested, name + ".", indent);
                continue;
            }
            // An event is written only if a stream gave it a handler name and the event is still
            // assigned. Handlers set in code have no name to write.
            if (p->Kind == tkMethod) {
                const auto it = obj.StreamedEventNames.find(p->Name);
                if (it != obj.StreamedEventNames.end() && p->IsAssigned(obj)) Line(indent, name + " = " + it->second);
                continue;
            }
            const TPropValue v = p->Get(obj);
            // A value equal to the declared default is left out. Reading it back leaves the
            // property at that default.
            if (p->Default && v == *p->Default) continue;
            Line(indent, name + " = " + Format(*p, v, indent));
        }
    }

    std::string Format(const TPropInfo& p, const TPropValue& v, int indent) const {
        switch (p.Kind) {
            case tkInteger: {
                const std::int64_t i = std::get<std::int64_t>(v);
                // An integer with an identifier mapping is written as its identifier when one
                // exists. Otherwise it is written as a number.
                if (p.Idents)
                    if (auto ident = p.Idents->ToIdent(i)) return *ident;
                return std::to_string(i);
            }
            case tkFloat: return FormatFloat(std::get<long double>(v));
            case tkBool: return std::get<bool>(v) ? "True" : "False";
            case tkChar:
            case tkString: return QuoteString(std::get<std::string>(v));
            case tkEnum: {
                const std::int64_t i = std::get<std::int64_t>(v);
                // An enum value outside the list of names is written as its number.
                return i >= 0 && i < std::int64_t(p.Enum->Values.size()) ? p.Enum->Values[std::size_t(i)] : std::to_string(i);
            }
            case tkSet: {
                std::string s = "[";
                const auto bits = std::uint32_t(std::get<std::int64_t>(v));
                // Only the first 32 values can appear, matching the 32-bit set that ReadSet
                // builds.
                for (std::size_t i = 0; i < p.Enum->Values.size() && i < 32; ++i)
                    if (bits & (1u << i)) s += (s.size() > 1 ? ", " : "") + p.Enum->Values[i];
                return s + "]";
            }
            case tkComponent: {
                const TComponent* c = std::get<TComponent*>(v);
                if (!c) return "nil";
                // Components owned by the root, and the root itself, are written by bare name.
                // Others get their owner's name as a prefix.
                if (c == &FRoot || c->Owner() == &FRoot) return c->Name();
                return (c->Owner() ? c->Owner()->Name() + "." : std::string()) + c->Name();
            }
            case tkStrings: {
                std::string s = "(";
                for (const std::string& item : std::get<std::vector<std::string>>(v))
                    s += "\n" + std::string(std::size_t(indent + 1) * 2, ' ') + QuoteString(item);
                return s + ")";
            }
            case tkBinary: {
                static const char hex[] = "0123456789ABCDEF";
                std::string s = "{";
                const auto& bytes = std::get<std::vector<std::uint8_t>>(v);
                for (std::size_t i = 0; i < bytes.size(); ++i) {
                    // A new line every 32 bytes, which gives 64 hexadecimal digits per line.
                    if (i % 32 == 0) s += "\n" + std::string(std::size_t(indent + 1) * 2, ' ');
                    s += hex[bytes[i] >> 4];
                    s += hex[bytes[i] & 15];
                }
                return s + "}";
            }
            case tkClass:
            case tkMethod: break;
        }
        return "";
    }

    const TComponent& FRoot;
    std::string FOut;
};

}  // namespace

// The root already exists, so the owner passed to the Reader is never used to create it.
void ReadComponentRes(std::string_view text, TComponent& root) { Reader(text, root.Owner()).Read(&root); }

// Returns the newly created root; the caller or the given owner is responsible for freeing it.
TComponent* ReadComponent(std::string_view text, TComponent* owner) { return Reader(text, owner).Read(nullptr); }

std::string WriteComponentRes(const TComponent& root) { return Writer(root).Write(); }

}  // namespace plotvane
