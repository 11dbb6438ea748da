#include "core/statements/parser.h"

#include "core/store/io/ascii.h"

#include <cctype>
#include <optional>

namespace wz::statements {

namespace {

struct Token {
    enum class Kind { Word, Text, Number, Date, Logical, Symbol, End };
    Kind kind = Kind::End;
    std::string text; // words upper case; symbols as written
    store::Value value;
};

bool wordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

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
            size_t end = s.find(c, i + 1);
            if (end == std::string_view::npos)
                throw SyntaxError("the text begun at character " + std::to_string(i + 1) +
                                  " has no closing quote");
            t.kind = Token::Kind::Text;
            t.value = std::string(s.substr(i + 1, end - i - 1));
            i = end + 1;
        } else if (c == '{') {
            size_t end = s.find('}', i);
            if (end == std::string_view::npos)
                throw SyntaxError("the date begun at character " + std::to_string(i + 1) +
                                  " has no closing brace");
            std::string d(s.substr(i + 1, end - i - 1));
            t.kind = Token::Kind::Date;
            if (d.find_first_not_of(' ') == std::string::npos) {
                t.value = store::Date();
            } else {
                int y = 0, m = 0, day = 0;
                char tail = 0;
                if (d.size() != 10 ||
                    std::sscanf(d.c_str(), "%4d.%2d.%2d%c", &y, &m, &day, &tail) != 3 ||
                    !store::Date(y, m, day).valid())
                    throw SyntaxError("{" + d + "} is not a date (write {yyyy.mm.dd})");
                t.value = store::Date(y, m, day);
            }
            i = end + 1;
        } else if (c == '.' && i + 2 < s.size() && s[i + 2] == '.' &&
                   std::string_view("TtFfYyNn").find(s[i + 1]) != std::string_view::npos) {
            t.kind = Token::Kind::Logical;
            t.value = std::string_view("TtYy").find(s[i + 1]) != std::string_view::npos;
            i += 3;
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   ((c == '-' || c == '+' || c == '.') && i + 1 < s.size() &&
                    (std::isdigit(static_cast<unsigned char>(s[i + 1])) || s[i + 1] == '.'))) {
            size_t j = i + 1;
            while (j < s.size() && (std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == '.'))
                ++j;
            std::string_view num = s.substr(i, j - i);
            std::optional<store::Decimal> d = store::Decimal::parse(num);
            if (!d || (j < s.size() && wordChar(s[j])))
                throw SyntaxError(std::string(s.substr(i, j - i + (j < s.size() ? 1 : 0))) +
                                  " is not a number");
            t.kind = Token::Kind::Number;
            t.value = *d;
            i = j;
        } else if (wordChar(c)) {
            size_t j = i;
            while (j < s.size() && wordChar(s[j])) ++j;
            t.kind = Token::Kind::Word;
            t.text = store::asciiUpper(s.substr(i, j - i));
            i = j;
        } else {
            static const char* kTwo[] = {"==", "<>", "!=", "<=", ">="};
            t.kind = Token::Kind::Symbol;
            for (const char* two : kTwo)
                if (s.substr(i, 2) == two) t.text = two;
            if (t.text.empty()) {
                if (std::string_view("(),=<>#").find(c) == std::string_view::npos)
                    throw SyntaxError(std::string("unexpected character '") + c + "'");
                t.text = std::string(1, c);
            }
            i += t.text.size();
        }
        out.push_back(std::move(t));
    }
    out.push_back(Token{});
    return out;
}

class Parser {
public:
    explicit Parser(std::string_view text) : tokens_(tokenize(text)) {}

    Statement statement() {
        Statement st;
        std::string verb = word("a statement");
        if (verb == "USE") {
            st.kind = Statement::Kind::Use;
            st.name = name("the table to open");
            st.exclusive = accept("EXCLUSIVE");
        } else if (verb == "CLOSE") {
            st.kind = Statement::Kind::Close;
            st.all = accept("ALL");
        } else if (verb == "LIST") {
            expect("STRUCTURE");
            st.kind = Statement::Kind::Structure;
        } else if (verb == "COUNT") {
            st.kind = Statement::Kind::Count;
            if (accept("FOR")) st.condition = condition();
        } else if (verb == "REPLACE") {
            st.kind = Statement::Kind::Replace;
            bool all = accept("ALL");
            do {
                Assignment a;
                a.field = word("a field name");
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
            std::string how = word("ADD or WIDEN");
            if (how == "ADD") {
                st.kind = Statement::Kind::AddField;
                st.field.name = word("the new field's name");
                std::string type = word("the field's type, as C(13)");
                if (type.size() != 1 ||
                    std::string_view("CNFDL").find(type[0]) == std::string_view::npos)
                    throw SyntaxError(type + " is not a field type (C, N, F, D or L)");
                st.field.type = type[0];
                if (acceptSymbol("(")) {
                    st.field.length = wholeNumber("the field's length");
                    if (acceptSymbol(",")) st.field.decimals = wholeNumber("the decimals");
                    expectSymbol(")");
                } else if (st.field.type == 'D') {
                    st.field.length = 8;
                } else if (st.field.type == 'L') {
                    st.field.length = 1;
                } else {
                    throw SyntaxError("a field of type " + type + " needs its length, as " + type +
                                      "(10)");
                }
            } else if (how == "WIDEN") {
                st.kind = Statement::Kind::Widen;
                st.field.name = word("the field to widen");
                st.field.length = wholeNumber("the new length");
            } else {
                throw SyntaxError("ALTER is followed by ADD or WIDEN, not " + how);
            }
        } else if (verb == "REINDEX") {
            st.kind = Statement::Kind::Reindex;
        } else if (verb == "CHECK") {
            st.kind = Statement::Kind::Check;
        } else if (verb == "DO") {
            st.kind = Statement::Kind::Do;
            st.name = name("the screen to run");
            for (char& c : st.name) c = char(std::tolower(static_cast<unsigned char>(c)));
        } else {
            throw SyntaxError("unknown statement " + verb);
        }
        if (peek().kind != Token::Kind::End)
            throw SyntaxError("unexpected " + describe(peek()) + " after the statement");
        return st;
    }

private:
    const Token& peek() const { return tokens_[pos_]; }
    const Token& next() { return tokens_[pos_ < tokens_.size() - 1 ? pos_++ : pos_]; }

    static std::string describe(const Token& t) {
        switch (t.kind) {
        case Token::Kind::End:
            return "end of the statement";
        case Token::Kind::Word:
        case Token::Kind::Symbol:
            return "'" + t.text + "'";
        default:
            return "value";
        }
    }

    std::string word(const char* what) {
        const Token& t = peek();
        if (t.kind != Token::Kind::Word)
            throw SyntaxError(std::string(what) + " expected, found " + describe(t));
        return next().text;
    }
    // A table or screen name: a word, or a quoted path.
    std::string name(const char* what) {
        const Token& t = peek();
        if (t.kind == Token::Kind::Text) return std::get<std::string>(next().value);
        return word(what);
    }
    bool accept(const char* keyword) {
        if (peek().kind == Token::Kind::Word && peek().text == keyword) {
            next();
            return true;
        }
        return false;
    }
    void expect(const char* keyword) {
        if (!accept(keyword))
            throw SyntaxError(std::string(keyword) + " expected, found " + describe(peek()));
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
            throw SyntaxError(std::string("'") + symbol + "' expected, found " + describe(peek()));
    }
    int wholeNumber(const char* what) {
        const Token& t = peek();
        if (t.kind == Token::Kind::Number) {
            const auto& d = std::get<store::Decimal>(t.value);
            if (d.scale() == 0 && d.units() > 0 && d.units() <= 254) {
                next();
                return int(d.units());
            }
        }
        throw SyntaxError(std::string(what) + " expected (a whole number 1-254), found " +
                          describe(t));
    }
    // ALL before or after the assignments, or FOR: the statement says which records.
    void scope(Statement& st, bool allBefore) {
        bool all = allBefore || accept("ALL");
        if (accept("FOR")) {
            if (all) throw SyntaxError("ALL and FOR cannot stand together");
            st.condition = condition();
        } else if (!all) {
            throw SyntaxError("say which records: ALL or FOR followed by a condition");
        }
    }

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
            throw SyntaxError("a value or a field name expected, found " + describe(t));
        }
        return o;
    }

    std::unique_ptr<Condition> condition() {
        auto left = conjunction();
        while (accept("OR")) {
            auto c = std::make_unique<Condition>();
            c->kind = Condition::Kind::Or;
            c->a = std::move(left);
            c->b = conjunction();
            left = std::move(c);
        }
        return left;
    }
    std::unique_ptr<Condition> conjunction() {
        auto left = factor();
        while (accept("AND")) {
            auto c = std::make_unique<Condition>();
            c->kind = Condition::Kind::And;
            c->a = std::move(left);
            c->b = factor();
            left = std::move(c);
        }
        return left;
    }
    std::unique_ptr<Condition> factor() {
        auto c = std::make_unique<Condition>();
        if (accept("NOT")) {
            c->kind = Condition::Kind::Not;
            c->a = factor();
            return c;
        }
        if (acceptSymbol("(")) {
            c = condition();
            expectSymbol(")");
            return c;
        }
        if (peek().kind == Token::Kind::Word &&
            (peek().text == "EMPTY" || peek().text == "DELETED") &&
            tokens_[pos_ + 1].kind == Token::Kind::Symbol && tokens_[pos_ + 1].text == "(") {
            bool empty = next().text == "EMPTY";
            next();
            if (empty) {
                c->kind = Condition::Kind::Empty;
                c->field = word("a field name");
            } else {
                c->kind = Condition::Kind::Deleted;
            }
            expectSymbol(")");
            return c;
        }
        c->kind = Condition::Kind::Compare;
        c->left = operand();
        const Token& t = peek();
        if (t.kind != Token::Kind::Symbol || t.text == "(" || t.text == ")" || t.text == ",")
            throw SyntaxError("a comparison (=, <>, <, <=, >, >=) expected, found " + describe(t));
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
        return c;
    }

    std::vector<Token> tokens_;
    size_t pos_ = 0;
};

} // namespace

Statement parse(std::string_view text) {
    return Parser(text).statement();
}

} // namespace wz::statements
