/*
 * Turns the text of one statement into a Statement in two passes. The whole text is first cut into
 * tokens, so an unclosed quote or a wrong date is refused before the verb is looked at. A
 * recursive-descent parser then walks the token vector with a single position and lets the first
 * word choose the branch. Conditions grow bottom-up into trees that carry their depth along. Text
 * that does not read leaves as a SyntaxError, so the caller gets a whole Statement or none;
 * whether the named fields and tables exist is not checked here.
 */
#include "core/statements/parser.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace wz::statements {

namespace {

// Words and symbols fill only text, the literal kinds fill only value. A default Token is the End
// marker.
struct Token {
    enum class Kind { Word, Text, Number, Date, Logical, Symbol, End };
    Kind kind = Kind::End;
    std::string text; // words upper case; symbols as written
    store::Value value;
};

// The cast matters: toupper on a negative char, as a byte above 0x7F may be, is undefined.
std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool wordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The order of the branches decides the reading. Numbers are tried before words because digits are
// word characters too, so 12 is a number and never a field name. Only spaces and tabs separate
// tokens; a line break falls through to the symbol branch and is refused.
std::vector<Token> tokenize(std::string_view s) {
    std::vector<Token> out;
    size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        if (c == ' ' || c == '\t') {
            ++i;
            continue;
        }
        Token t;
        if (c == '\'' || c == '"') {
            // The text ends at the next quote of the kind that opened it, so "it's" keeps its
            // apostrophe. There is no escape: 'a''b' gives two Text tokens.
            size_t end = s.find(c, i + 1);
            if (end == std::string_view::npos)
                throw SyntaxError("A " + std::to_string(i + 1) +
                                  ". karakternél kezdődő szövegnek nincs záró idézőjele.");
            t.kind = Token::Kind::Text;
            t.value = std::string(s.substr(i + 1, end - i - 1));
            i = end + 1;
        } else if (c == '{') {
            size_t end = s.find('}', i);
            if (end == std::string_view::npos)
                throw SyntaxError("A " + std::to_string(i + 1) +
                                  ". karakternél kezdődő dátumnak nincs záró kapcsos zárójele.");
            std::string d(s.substr(i + 1, end - i - 1));
            t.kind = Token::Kind::Date;
            if (d.find_first_not_of(' ') == std::string::npos) {
                t.value = store::Date();
            } else {
                int y = 0, m = 0, day = 0;
                char tail = 0;
                // The length and the scan check each other. The %c succeeds only when something
                // follows the day, which makes the count 4: "2025.1.15 " has ten characters but
                // leaves a blank over, so it is refused, while 2025.01.15 gives exactly 3.
                if (d.size() != 10 ||
                    std::sscanf(d.c_str(), "%4d.%2d.%2d%c", &y, &m, &day, &tail) != 3 ||
                    !store::Date(y, m, day).valid())
                    throw SyntaxError("{" + d + "} nem dátum (így írja: {éééé.hh.nn}).");
                t.value = store::Date(y, m, day);
            }
            i = end + 1;
        } else if (c == '.' && i + 2 < s.size() && s[i + 2] == '.' &&
                   std::string_view("TtFfYyNn").find(s[i + 1]) != std::string_view::npos) {
            // The condition above admits only T, F, Y and N in either case, so whatever is not T
            // or Y here means false.
            t.kind = Token::Kind::Logical;
            t.value = std::string_view("TtYy").find(s[i + 1]) != std::string_view::npos;
            i += 3;
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   ((c == '-' || c == '+' || c == '.') && i + 1 < s.size() &&
                    (std::isdigit(static_cast<unsigned char>(s[i + 1])) || s[i + 1] == '.'))) {
            // The first character is already accepted as a digit, sign or dot, so the run starts
            // after it. Dots are taken freely; Decimal::parse decides whether the run is a number.
            size_t j = i + 1;
            while (j < s.size() && (std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == '.'))
                ++j;
            std::string_view num = s.substr(i, j - i);
            std::optional<store::Decimal> d = store::Decimal::parse(num);
            // A word character touching the number is an error rather than a new token: 12A is
            // refused as a whole instead of reading as 12 followed by A. The message includes that
            // next character.
            if (!d || (j < s.size() && wordChar(s[j])))
                throw SyntaxError(std::string(s.substr(i, j - i + (j < s.size() ? 1 : 0))) +
                                  " nem szám.");
            t.kind = Token::Kind::Number;
            t.value = *d;
            i = j;
        } else if (wordChar(c)) {
            size_t j = i;
            while (j < s.size() && wordChar(s[j])) ++j;
            t.kind = Token::Kind::Word;
            t.text = upper(s.substr(i, j - i));
            i = j;
        } else {
            // Two-character symbols are tried first, otherwise <= would read as < and then =. At
            // the end of the text substr returns a single character, which matches none of them.
            static const char* kTwo[] = {"==", "<>", "!=", "<=", ">="};
            t.kind = Token::Kind::Symbol;
            for (const char* two : kTwo)
                if (s.substr(i, 2) == two) t.text = two;
            if (t.text.empty()) {
                if (std::string_view("(),=<>#").find(c) == std::string_view::npos)
                    throw SyntaxError(std::string("Váratlan karakter: '") + c + "'.");
                t.text = std::string(1, c);
            }
            i += t.text.size();
        }
        out.push_back(std::move(t));
    }
    // The closing End token keeps the vector from being empty and gives peek() something to return
    // after the last real token.
    out.push_back(Token{});
    return out;
}

// Tokenizing happens in the constructor, which can therefore throw. The position is not reset, so
// one Parser reads one statement.
class Parser {
public:
    explicit Parser(std::string_view text) : tokens_(tokenize(text)) {}

    // Each branch consumes exactly its own form and sets the kind; the check at the end catches
    // what is left over.
    Statement statement() {
        Statement st;
        std::string verb = word("Utasítás");
        if (verb == "USE") {
            st.kind = Statement::Kind::Use;
            st.name = name("A megnyitandó tábla neve");
            st.exclusive = accept("EXCLUSIVE");
        } else if (verb == "CLOSE") {
            st.kind = Statement::Kind::Close;
            st.all = accept("ALL");
        } else if (verb == "LIST") {
            expect("STRUCTURE");
            st.kind = Statement::Kind::Structure;
        } else if (verb == "COUNT") {
            st.kind = Statement::Kind::Count;
            // Without FOR the condition stays null, which means every record. That is allowed here
            // because counting changes nothing; REPLACE, DELETE and RECALL go through scope(),
            // which demands an explicit choice.
            if (accept("FOR")) st.condition = condition();
        } else if (verb == "REPLACE") {
            st.kind = Statement::Kind::Replace;
            // ALL is consumed here when it precedes the assignments, so the answer has to be
            // handed on to scope(), which can no longer see the word.
            bool all = accept("ALL");
            do {
                Assignment a;
                a.field = word("Mezőnév");
                expect("WITH");
                a.value = operand();
                st.assignments.push_back(std::move(a));
            } while (acceptSymbol(","));
            scope(st, all);
        } else if (verb == "DELETE" || verb == "RECALL") {
            st.kind = verb == "DELETE" ? Statement::Kind::Delete : Statement::Kind::Recall;
            scope(st, accept("ALL"));
        } else if (verb == "PACK") {
            st.kind = Statement::Kind::Pack;
        } else if (verb == "ZAP") {
            st.kind = Statement::Kind::Zap;
        } else if (verb == "ALTER") {
            std::string how = word("ADD vagy WIDEN");
            if (how == "ADD") {
                st.kind = Statement::Kind::AddField;
                st.field.name = word("Az új mező neve");
                std::string type = word("A mező típusa, pl. C(13),");
                // The type must be a word of its own: C(13) splits into C, (, 13 and ), while C13
                // is one word and is refused here.
                if (type.size() != 1 ||
                    std::string_view("CNFDL").find(type[0]) == std::string_view::npos)
                    throw SyntaxError(type + " nem mezőtípus (C, N, F, D vagy L).");
                st.field.type = type[0];
                if (acceptSymbol("(")) {
                    st.field.length = wholeNumber("A mező hossza");
                    // N(8,2) gives length 8 and decimals 2. A field without decimals is written
                    // N(8), since wholeNumber() starts at 1 and refuses N(8,0).
                    if (acceptSymbol(",")) st.field.decimals = wholeNumber("A tizedesjegyek száma");
                    expectSymbol(")");
                } else if (st.field.type == 'D') {
                    st.field.length = 8;
                } else if (st.field.type == 'L') {
                    st.field.length = 1;
                } else {
                    throw SyntaxError("A(z) " + type +
                                      " típusú mezőnek meg kell adni a hosszát, pl. " + type +
                                      "(10).");
                }
            } else if (how == "WIDEN") {
                st.kind = Statement::Kind::Widen;
                // Only the name and the length are filled in; the type is left at its default.
                st.field.name = word("A szélesítendő mező");
                st.field.length = wholeNumber("Az új hossz");
            } else {
                throw SyntaxError("Az ALTER után ADD vagy WIDEN áll, nem " + how + ".");
            }
        } else if (verb == "REINDEX") {
            st.kind = Statement::Kind::Reindex;
        } else if (verb == "CHECK") {
            st.kind = Statement::Kind::Check;
        } else if (verb == "DO") {
            st.kind = Statement::Kind::Do;
            st.name = name("A futtatandó képernyő neve");
            // A screen name ends in lower case whether it was a bare word, which word() returns in
            // upper case, or a quoted text, which name() returns as written.
            for (char& c : st.name) c = char(std::tolower(static_cast<unsigned char>(c)));
        } else {
            throw SyntaxError("Ismeretlen utasítás: " + verb + ".");
        }
        // Leftover tokens must stop the statement, otherwise PACK ALL would run as a plain PACK
        // with the rest ignored.
        if (peek().kind != Token::Kind::End)
            throw SyntaxError("Fölösleges " + describe(peek()) + " az utasítás végén.");
        return st;
    }

private:
    // The returned reference outlives a call to next(), because tokens_ does not change after
    // construction; wholeNumber() relies on this.
    const Token& peek() const { return tokens_[pos_]; }
    // Returns the current token and steps on, except at End, where it stays. So pos_ never leaves
    // the vector.
    const Token& next() { return tokens_[pos_ < tokens_.size() - 1 ? pos_++ : pos_]; }

    static std::string describe(const Token& t) {
        switch (t.kind) {
        case Token::Kind::End:
            return "az utasítás vége";
        case Token::Kind::Word:
        case Token::Kind::Symbol:
            return "'" + t.text + "'";
        default:
            return "érték";
        }
    }

    // Takes any word, since no keyword is reserved: whether ALL is a keyword or a field name
    // depends on which method meets it first.
    std::string word(const char* what) {
        const Token& t = peek();
        if (t.kind != Token::Kind::Word)
            throw SyntaxError(std::string(what) + " következne, de itt " + describe(t) + " áll.");
        return next().text;
    }
    // A table or screen name: a word, or a quoted path.
    std::string name(const char* what) {
        // A quoted name keeps its letter case, a bare one arrives in upper case.
        const Token& t = peek();
        if (t.kind == Token::Kind::Text) return std::get<std::string>(next().value);
        return word(what);
    }
    // Consumes the word only on a match, so callers can try alternatives one after another. The
    // keyword must be given in upper case, as tokens hold it; a quoted 'ALL' is a Text and does
    // not match.
    bool accept(const char* keyword) {
        if (peek().kind == Token::Kind::Word && peek().text == keyword) {
            next();
            return true;
        }
        return false;
    }
    void expect(const char* keyword) {
        if (!accept(keyword))
            throw SyntaxError(std::string(keyword) + " következne, de itt " + describe(peek()) +
                              " áll.");
    }
    bool acceptSymbol(const char* symbol) {
        if (peek().kind == Token::Kind::Symbol && peek().text == symbol) {
            next();
            return true;
        }
        return false;
    }
    void expectSymbol(const char* symbol) {
        if (!acceptSymbol(symbol))
            throw SyntaxError(std::string("'") + symbol + "' következne, de itt " +
                              describe(peek()) + " áll.");
    }
    int wholeNumber(const char* what) {
        const Token& t = peek();
        if (t.kind == Token::Kind::Number) {
            const auto& d = std::get<store::Decimal>(t.value);
            // With scale 0 the units are the number itself, so 12.5 is refused and the cast to int
            // below cannot overflow.
            if (d.scale() == 0 && d.units() > 0 && d.units() <= 254) {
                next();
                return int(d.units());
            }
        }
        throw SyntaxError(std::string(what) + " következne (egész szám 1 és 254 között), de itt " +
                          describe(t) + " áll.");
    }
    // ALL before or after the assignments, or FOR: the statement says which records.
    void scope(Statement& st, bool allBefore) {
        // A second ALL is deliberately not consumed when one came before: REPLACE ALL F WITH 1 ALL
        // leaves it for the leftover check in statement(), which refuses it.
        bool all = allBefore || accept("ALL");
        if (accept("FOR")) {
            if (all) throw SyntaxError("Az ALL és a FOR nem állhat együtt.");
            st.condition = condition();
        } else if (!all) {
            // A null condition means every record, so a bare DELETE has to fail here; otherwise it
            // would mark the whole table.
            throw SyntaxError(
                "Meg kell adni, mely rekordokra vonatkozik: ALL, vagy FOR és egy feltétel.");
        }
    }

    // A bare word is always a field, so F = ABC compares two fields and a text needs quotes. For
    // the literal kinds the default Operand kind already fits.
    Operand operand() {
        Operand o;
        const Token& t = peek();
        if (t.kind == Token::Kind::Word) {
            o.kind = Operand::Kind::Field;
            o.field = next().text;
        } else if (t.kind == Token::Kind::Text || t.kind == Token::Kind::Number ||
                   t.kind == Token::Kind::Date || t.kind == Token::Kind::Logical) {
            o.literal = next().value;
        } else {
            throw SyntaxError("Érték vagy mezőnév következne, de itt " + describe(t) + " áll.");
        }
        return o;
    }

    // A condition with the depth of its tree: every step below (evaluation, type checks, even
    // freeing it) recurses over the tree, so a deep one is refused here, before it is built
    // further.
    struct Built {
        std::unique_ptr<Condition> c;
        // A comparison, EMPTY or DELETED is a leaf of depth 1. Parentheses add no node and so no
        // depth here; they count only in the nesting.
        int depth = 1;
    };

    static void checkDepth(int depth) {
        if (depth > kMaxConditionDepth)
            throw SyntaxError("A feltétel túl mélyen tagolt: legfeljebb " +
                              std::to_string(kMaxConditionDepth) +
                              " szint (zárójel, NOT, AND, OR) ágyazható egymásba.");
    }

    // Chains lean to the left, so each further AND or OR adds a level: A AND B has depth 2, A AND
    // B AND C depth 3. A flat chain of 200 comparisons therefore just fits and one of 201 is
    // refused.
    static Built join(Condition::Kind kind, Built a, Built b) {
        Built out;
        out.depth = std::max(a.depth, b.depth) + 1;
        checkDepth(out.depth);
        out.c = std::make_unique<Condition>();
        out.c->kind = kind;
        out.c->a = std::move(a.c);
        out.c->b = std::move(b.c);
        return out;
    }

    std::unique_ptr<Condition> condition() { return disjunction(0).c; }

    // `nesting` counts the parentheses and NOTs around the part being read, so that the
    // parser's own recursion is bounded as well as the tree it builds.
    Built disjunction(int nesting) {
        // OR binds loosest because its operands are whole conjunctions: A OR B AND C reads as A OR
        // (B AND C).
        Built left = conjunction(nesting);
        while (accept("OR"))
            left = join(Condition::Kind::Or, std::move(left), conjunction(nesting));
        return left;
    }
    Built conjunction(int nesting) {
        Built left = factor(nesting);
        while (accept("AND")) left = join(Condition::Kind::And, std::move(left), factor(nesting));
        return left;
    }
    Built factor(int nesting) {
        // This runs before any further recursion, so a long row of opening parentheses is stopped
        // early. Inside 199 of them the check sees 200 and passes; one more gives 201 and throws.
        checkDepth(nesting + 1);
        if (accept("NOT")) {
            // NOT takes just the next factor, so NOT A AND B reads as (NOT A) AND B.
            Built inner = factor(nesting + 1);
            Built out;
            out.depth = inner.depth + 1;
            checkDepth(out.depth);
            out.c = std::make_unique<Condition>();
            out.c->kind = Condition::Kind::Not;
            out.c->a = std::move(inner.c);
            return out;
        }
        if (acceptSymbol("(")) {
            // A parenthesis here groups conditions, not values: (A) = 1 fails at the closing
            // parenthesis, where a comparison sign is expected.
            Built inner = disjunction(nesting + 1);
            expectSymbol(")");
            return inner;
        }
        Built out;
        out.c = std::make_unique<Condition>();
        Condition* c = out.c.get();
        // EMPTY and DELETED are functions only when a parenthesis follows; otherwise they read as
        // field names. Looking one token ahead stays in range, because the current token is a Word
        // and End still comes after it.
        if (peek().kind == Token::Kind::Word &&
            (peek().text == "EMPTY" || peek().text == "DELETED") &&
            tokens_[pos_ + 1].kind == Token::Kind::Symbol && tokens_[pos_ + 1].text == "(") {
            bool empty = next().text == "EMPTY";
            next();
            if (empty) {
                c->kind = Condition::Kind::Empty;
                c->field = word("Mezőnév");
            } else {
                c->kind = Condition::Kind::Deleted;
            }
            expectSymbol(")");
            return out;
        }
        c->kind = Condition::Kind::Compare;
        c->left = operand();
        const Token& t = peek();
        // With these three excluded, the symbols left are all comparisons, so the last else below
        // can only be >=.
        if (t.kind != Token::Kind::Symbol || t.text == "(" || t.text == ")" || t.text == ",")
            throw SyntaxError("Összehasonlítás (=, <>, <, <=, >, >=) következne, de itt " +
                              describe(t) + " áll.");
        std::string op = next().text;
        if (op == "=" || op == "==")
            c->op = Condition::Op::Eq;
        else if (op == "<>" || op == "!=" || op == "#")
            c->op = Condition::Op::Ne;
        else if (op == "<")
            c->op = Condition::Op::Lt;
        else if (op == "<=")
            c->op = Condition::Op::Le;
        else if (op == ">")
            c->op = Condition::Op::Gt;
        else
            c->op = Condition::Op::Ge;
        c->right = operand();
        return out;
    }

    std::vector<Token> tokens_;
    // Always the index of an existing token, at most that of End.
    size_t pos_ = 0;
};

} // namespace

// The tokens copy what they need out of the text, so the Statement does not depend on the text
// staying alive.
Statement parse(std::string_view text) {
    return Parser(text).statement();
}

} // namespace wz::statements
