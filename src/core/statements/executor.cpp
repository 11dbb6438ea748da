/*
 * Runs one typed statement against the session's tables and returns an outcome with report lines
 * or an error text. The text is parsed first, then a short-lived runner dispatches on the
 * statement kind and works on the selected table. Names and types in conditions and assignments
 * are checked against the table before records are walked. Matching record numbers are collected
 * next, and changes are then written inside one transaction. Failures travel as exceptions up to
 * the entry point, which turns syntax, run and store errors into text and drops lines gathered so
 * far.
 */
#include "core/statements/executor.h"

#include "core/statements/parser.h"
#include "core/store/store_error.h"
#include "core/store/store_error_text.h"
#include "core/store/tag_catalog.h"

#include <cstdio>
#include <stdexcept>

namespace wz::statements {

namespace {

// A statement that reads but cannot run here: no table, no such field, a wrong type ...
class RunError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The coarse type used to decide whether two operands may meet. Field type letters and stored
// values both map onto it, so a field can be checked against a literal without reading a record.
enum class Kind { Text, Number, Date, Logical, Other };

// A letter not listed here becomes Other, which can be neither compared nor assigned, though such
// a field still passes the name check of an emptiness test.
Kind kindOfField(char type) {
    switch (type) {
    case 'C':
        return Kind::Text;
    case 'N':
    case 'F':
    case 'I':
    case 'Y':
    case 'B':
        return Kind::Number;
    case 'D':
        return Kind::Date;
    case 'L':
        return Kind::Logical;
    default:
        return Kind::Other;
    }
}

// Decimal, integer and floating values all count as Number, so a literal need not have the same
// representation as the field it meets. A value holding none of the listed types is Other.
Kind kindOfValue(const store::Value& v) {
    if (std::holds_alternative<std::string>(v)) return Kind::Text;
    if (std::holds_alternative<store::Decimal>(v) || std::holds_alternative<int64_t>(v) ||
        std::holds_alternative<double>(v))
        return Kind::Number;
    if (std::holds_alternative<store::Date>(v)) return Kind::Date;
    if (std::holds_alternative<bool>(v)) return Kind::Logical;
    return Kind::Other;
}

// Words for the error messages shown to the user, hence Hungarian.
const char* kindName(Kind k) {
    switch (k) {
    case Kind::Text:
        return "szöveg";
    case Kind::Number:
        return "szám";
    case Kind::Date:
        return "dátum";
    case Kind::Logical:
        return "logikai érték";
    default:
        return "egyéb érték";
    }
}

// Anything that is not a number gives 0, so callers must settle the kind first where that matters.
double asDouble(const store::Value& v) {
    if (auto d = std::get_if<store::Decimal>(&v)) return d->toDouble();
    if (auto i = std::get_if<int64_t>(&v)) return double(*i);
    if (auto f = std::get_if<double>(&v)) return *f;
    return 0;
}

// Only spaces are removed, not tabs or other blanks. A string of nothing but spaces has no last
// other character and becomes empty.
std::string rtrim(std::string s) {
    size_t end = s.find_last_not_of(' ');
    s.erase(end == std::string::npos ? 0 : end + 1);
    return s;
}

// Counts UTF-8 characters by skipping continuation bytes, those of the form 10xxxxxx. "dátum"
// takes 6 bytes but counts as 5.
size_t characters(std::string_view s) {
    size_t n = 0;
    for (char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

// The store cuts a text to its field; a statement says so instead of losing the rest.
void checkWidth(const store::FieldDef& f, const store::Value& v) {
    // Only text going into a C field is measured. Trailing spaces do not count, so "abc" followed
    // by four spaces fits a field of length 3.
    auto text = std::get_if<std::string>(&v);
    if (!text || f.type != 'C') return;
    size_t n = characters(rtrim(*text));
    if (n > size_t(f.length))
        throw RunError("'" + rtrim(*text) + "' " + std::to_string(n) + " karakter hosszú, a(z) " +
                       f.name + " mezőbe legfeljebb " + std::to_string(f.length) +
                       " karakter fér.");
}

// Turns a missing field into a message naming the table, so callers can use the returned index
// without testing it.
int fieldOf(store::Table& t, const std::string& name) {
    int i = t.fieldIndex(name);
    if (i < 0) throw RunError("A(z) " + t.alias() + " táblában nincs " + name + " nevű mező.");
    return i;
}

// A field operand is judged by its definition, not by the value in the current record, so the
// check also works on a table without records.
Kind kindOfOperand(store::Table& t, const Operand& o) {
    if (o.kind == Operand::Kind::Field) return kindOfField(t.field(fieldOf(t, o.field)).type);
    return kindOfValue(o.literal);
}

// Names and types are checked against the table before any record is touched, so a statement
// that cannot run fails before it changes anything.
void checkCondition(store::Table& t, const Condition* c) {
    // A missing condition is valid here and selects each visited record in matches().
    if (!c) return;
    switch (c->kind) {
    case Condition::Kind::Compare: {
        Kind l = kindOfOperand(t, c->left);
        Kind r = kindOfOperand(t, c->right);
        // Two operands of kind Other are refused as well, although their kinds are equal, because
        // compareValues() has no ordering for them.
        if (l != r || l == Kind::Other)
            throw RunError(std::string("Nem hasonlítható össze: ") + kindName(l) + " és " +
                           kindName(r) + ".");
        // compareValues() only tells equal from different for logical values, so an ordering
        // operator would have no meaning.
        if (l == Kind::Logical && c->op != Condition::Op::Eq && c->op != Condition::Op::Ne)
            throw RunError("Logikai érték csak = és <> jellel hasonlítható össze.");
        break;
    }
    case Condition::Kind::Empty:
        fieldOf(t, c->field);
        break;
    case Condition::Kind::Deleted:
        break;
    case Condition::Kind::Not:
        // Both sides of a compound condition are checked up front. At run time the second side may
        // be skipped by short-circuiting, and a wrong name there would otherwise surface only on
        // some records.
        checkCondition(t, c->a.get());
        break;
    case Condition::Kind::And:
    case Condition::Kind::Or:
        checkCondition(t, c->a.get());
        checkCondition(t, c->b.get());
        break;
    }
}

// A number too wide for its field is refused by the store; the statement names the field and
// its width instead of the store's own wording.
void replaceField(store::Table& t, int field, const store::Value& v) {
    try {
        t.replace(field, v);
    } catch (const store::StoreError& e) {
        // Other store errors pass on unchanged and get their text in Executor::run().
        if (e.code() != store::ErrorCode::ValueTooWide) throw;
        const store::FieldDef& f = t.field(field);
        // The decimals are shown only when there are any: type N with length 8 and 2 decimals
        // reads (N(8,2)), and without decimals (N(8)).
        throw RunError("Az érték nem fér el a(z) " + f.name + " mezőben (" +
                       std::string(1, f.type) + "(" + std::to_string(f.length) +
                       (f.decimals ? "," + std::to_string(f.decimals) : std::string()) + ")).");
    }
}

// A field operand is read from the record the table stands on, so the caller must position the
// table first.
store::Value valueOf(store::Table& t, const Operand& o) {
    return o.kind == Operand::Kind::Field ? t.get(o.field) : o.literal;
}

// Null, blank text, an empty date, false and zero all count as empty. Numbers come last because
// asDouble() is only meaningful once the other types are ruled out.
bool isEmptyValue(const store::Value& v) {
    if (store::isNull(v)) return true;
    if (auto s = std::get_if<std::string>(&v))
        return s->find_first_not_of(' ') == std::string::npos;
    if (auto d = std::get_if<store::Date>(&v)) return d->empty();
    if (auto b = std::get_if<bool>(&v)) return !*b;
    return asDouble(v) == 0;
}

// Returns a negative number, 0 or a positive number as a sorts before, with or after b. Both
// values must be of the same kind, which checkCondition() ensures, since std::get on b throws when
// its type differs.
int compareValues(const store::Value& a, const store::Value& b) {
    // Nulls are handled before the kinds, because a field of a checked type may still hold null in
    // a record. Two nulls are equal, and a null never equals a value.
    if (store::isNull(a) || store::isNull(b)) return store::isNull(a) == store::isNull(b) ? 0 : 1;
    switch (kindOfValue(a)) {
    case Kind::Text: {
        // Padding must not decide a comparison, so "AB" equals "AB" followed by spaces. The rest
        // is compared byte by byte, with case significant and no language collation.
        std::string x = rtrim(std::get<std::string>(a)), y = rtrim(std::get<std::string>(b));
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case Kind::Number: {
        auto da = std::get_if<store::Decimal>(&a), db = std::get_if<store::Decimal>(&b);
        // Two decimals are compared as decimals, without the rounding of binary floating point. A
        // mixed pair, such as a decimal and an integer, goes through double.
        if (da && db) return store::Decimal::compare(*da, *db);
        double x = asDouble(a), y = asDouble(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case Kind::Date: {
        auto x = std::get<store::Date>(a), y = std::get<store::Date>(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case Kind::Logical:
        return std::get<bool>(a) == std::get<bool>(b) ? 0 : 1;
    default:
        return 1;
    }
}

// Evaluates the condition on the current record. It expects a condition that checkCondition() has
// accepted for this table.
bool matches(store::Table& t, const Condition* c) {
    if (!c) return true;
    switch (c->kind) {
    case Condition::Kind::Compare: {
        int r = compareValues(valueOf(t, c->left), valueOf(t, c->right));
        switch (c->op) {
        case Condition::Op::Eq:
            return r == 0;
        case Condition::Op::Ne:
            return r != 0;
        case Condition::Op::Lt:
            return r < 0;
        case Condition::Op::Le:
            return r <= 0;
        case Condition::Op::Gt:
            return r > 0;
        case Condition::Op::Ge:
            return r >= 0;
        }
        return false;
    }
    case Condition::Kind::Empty:
        return isEmptyValue(t.get(c->field));
    case Condition::Kind::Deleted:
        return t.deleted();
    case Condition::Kind::Not:
        return !matches(t, c->a.get());
    case Condition::Kind::And:
        return matches(t, c->a.get()) && matches(t, c->b.get());
    case Condition::Kind::Or:
        return matches(t, c->a.get()) || matches(t, c->b.get());
    }
    return false;
}

// The statement word quoted when maintain() asks for exclusive use. Adding and widening a field
// are both typed as ALTER.
const char* verbOf(Statement::Kind k) {
    switch (k) {
    case Statement::Kind::Pack:
        return "PACK";
    case Statement::Kind::Zap:
        return "ZAP";
    case Statement::Kind::AddField:
    case Statement::Kind::Widen:
        return "ALTER";
    case Statement::Kind::Reindex:
        return "REINDEX";
    default:
        return "ilyen";
    }
}

// Carries out one parsed statement. It keeps references to the session, the screen runner and the
// outcome, so it must not outlive the Executor::run() call that creates it.
class Run {
public:
    Run(store::Session& session, const Executor::ScreenRunner& runScreen, Outcome& out)
        : s_(session), runScreen_(runScreen), out_(out) {}

    void operator()(const Statement& st) {
        switch (st.kind) {
        case Statement::Kind::Use:
            use(st);
            break;
        case Statement::Kind::Close:
            if (st.all) {
                s_.closeAll();
            } else {
                // Closing without ALL needs a selected table; with none, current() throws and
                // closedTables stays unset.
                s_.close(current().alias());
            }
            out_.closedTables = true;
            break;
        case Statement::Kind::Structure:
            structure(current());
            break;
        case Statement::Kind::Count:
            count(st);
            break;
        case Statement::Kind::Replace:
        case Statement::Kind::Delete:
        case Statement::Kind::Recall:
            change(st);
            break;
        case Statement::Kind::Pack:
        case Statement::Kind::Zap:
        case Statement::Kind::AddField:
        case Statement::Kind::Widen:
        case Statement::Kind::Reindex:
            maintain(st);
            break;
        case Statement::Kind::Check: {
            // Problems found are a result, not a failure: the outcome stays ok and the lines are
            // kept.
            std::vector<std::string> problems = current().check();
            // The checker's own lines name offsets and counts for the service engineer; the
            // verdict before them is the user's.
            if (problems.empty()) {
                out_.lines.push_back(current().alias() + ": nincs hiba");
            } else {
                out_.lines.push_back("A(z) " + current().alias() + " tábla ellenőrzése " +
                                     std::to_string(problems.size()) + " hibát talált:");
            }
            for (auto& p : problems) out_.lines.push_back(std::move(p));
            break;
        }
        case Statement::Kind::Do:
            // The runner is optional. Its false return is taken to mean that there is no screen of
            // that name.
            if (!runScreen_) throw RunError("Képernyőt csak a programban lehet futtatni.");
            if (!runScreen_(st.name)) throw RunError("Nincs " + st.name + " nevű képernyő.");
            break;
        }
    }

private:
    // Gives the table that statements act on. The reference is good only while that table stays
    // open.
    store::Table& current() {
        store::Table* t = s_.selected();
        if (!t) throw RunError("Nincs megnyitott tábla (előbb: USE táblanév).");
        return *t;
    }

    void use(const Statement& st) {
        std::string alias = store::tableNameOf(st.name);
        // The alias is put in upper case so that the same table typed in different case is found
        // by isOpen() and by the comparison with the previous alias.
        for (char& c : alias) c = char(std::toupper(static_cast<unsigned char>(c)));
        // The table itself open already (perhaps shared, now asked exclusive) is closed first:
        // two handles of one process would shut each other out.
        if (s_.isOpen(alias)) {
            s_.close(alias);
            // Set before the open is tried, so the caller learns of the closed table even if the
            // statement then fails.
            out_.closedTables = true;
        }
        store::Table* previous = s_.selected();
        // The alias is copied as text because the table object may be gone by the time it is
        // needed below.
        std::string previousAlias = previous ? previous->alias() : "";
        try {
            s_.open(st.name, store::openOptions(alias, "", st.exclusive));
        } catch (const store::StoreError& e) {
            if (e.code() != store::ErrorCode::NotFound) throw;
            throw RunError("A(z) " + alias + " tábla nem található.");
        }
        // The earlier table is closed only once the new one is open, so a mistyped name leaves the
        // user's current table in place.
        if (!previousAlias.empty() && previousAlias != alias && s_.isOpen(previousAlias)) {
            s_.close(previousAlias);
            out_.closedTables = true;
        }
        s_.select(alias);
    }

    void structure(store::Table& t) {
        // The count is the table's recordCount(), not the number of records a walk would visit.
        out_.lines.push_back(t.path() + ": " + std::to_string(t.recordCount()) + " rekord");
        for (int i = 0; i < t.fieldCount(); ++i) {
            const auto& f = t.field(i);
            char line[64];
            // Columns line up for names of up to 10 bytes. A longer name shifts the rest, and
            // snprintf cuts the line at 63 characters rather than overrun the buffer.
            std::snprintf(line, sizeof line, "%-10s %c %4d %2d", f.name.c_str(), f.type, f.length,
                          f.decimals);
            out_.lines.emplace_back(line);
        }
        for (const auto& tag : t.tagDefs())
            out_.lines.push_back("index " + tag.name + " = " + tag.expr +
                                 (tag.descending ? " csökkenő" : ""));
    }

    // The matching records in natural order, found before anything is written (a replace of a
    // key field would otherwise move records under the walk): the living ones, or only the
    // deleted ones.
    std::vector<uint32_t> matching(store::Table& t, const Condition* c, bool deletedOnly) {
        std::vector<uint32_t> out;
        // The order and the visibility of deleted records are the user's settings on a shared
        // table object, so they are saved here and put back on both the normal and the throwing
        // path.
        std::string order = t.order();
        bool shown = t.showDeleted();
        t.setOrder("");
        t.setShowDeleted(deletedOnly);
        try {
            // Showing deleted records does not hide the living ones, so the recall case also tests
            // deleted() for each record.
            for (t.goTop(); !t.eof(); t.skip())
                if ((!deletedOnly || t.deleted()) && matches(t, c)) out.push_back(t.recno());
        } catch (...) {
            t.setShowDeleted(shown);
            t.setOrder(order);
            throw;
        }
        t.setShowDeleted(shown);
        t.setOrder(order);
        return out;
    }

    void count(const Statement& st) {
        store::Table& t = current();
        // The check comes before the walk, so a wrong field name is reported even when the table
        // has no records.
        checkCondition(t, st.condition.get());
        out_.lines.push_back(std::to_string(matching(t, st.condition.get(), false).size()) +
                             " rekord");
    }

    void change(const Statement& st) {
        store::Table& t = current();
        if (t.readOnly())
            throw RunError("A(z) " + t.alias() + " tábla csak olvasásra van megnyitva.");
        checkCondition(t, st.condition.get());
        std::vector<int> fields;
        for (const auto& a : st.assignments) {
            int f = fieldOf(t, a.field);
            // Kinds must agree exactly, with no conversion: text "12" is refused for a numeric
            // field. All assignments are checked before the transaction begins.
            Kind want = kindOfField(t.field(f).type);
            Kind have = kindOfOperand(t, a.value);
            if (want == Kind::Other || want != have)
                throw RunError("A(z) " + a.field + " mezőbe " + kindName(want) + " kell, nem " +
                               kindName(have) + ".");
            fields.push_back(f);
        }
        // Recall finds the deleted records; delete and replace see only the living ones.
        std::vector<uint32_t> recnos =
            matching(t, st.condition.get(), st.kind == Statement::Kind::Recall);
        bool shown = t.showDeleted();
        // Recall must be able to stand on deleted records, and a record just deleted must stay
        // reachable, so hidden records are shown during the writing.
        t.setShowDeleted(true);
        // All records change or none do. If the third of five records gets a value too wide for
        // its field, the first two are rolled back as well.
        s_.begin();
        try {
            for (uint32_t r : recnos) {
                t.goTo(r);
                if (st.kind == Statement::Kind::Delete) {
                    t.deleteRecord();
                } else if (st.kind == Statement::Kind::Recall) {
                    if (t.deleted()) t.recall();
                } else {
                    std::vector<store::Value> values;
                    // All new values are read before the first is written, so assignments see the
                    // old record. With A = 1 and B = 2, setting A to B and B to A gives A = 2 and
                    // B = 1.
                    for (const auto& a : st.assignments) values.push_back(valueOf(t, a.value));
                    for (size_t i = 0; i < fields.size(); ++i) {
                        // Width is checked per record, since a value taken from another field
                        // differs from record to record.
                        checkWidth(t.field(fields[i]), values[i]);
                        replaceField(t, fields[i], values[i]);
                    }
                }
            }
            s_.commit();
        } catch (...) {
            // commit() itself may be what threw, so the rollback runs only if a transaction is
            // still open. The original exception then goes on to Executor::run().
            if (s_.inTransaction()) s_.rollback();
            t.setShowDeleted(shown);
            throw;
        }
        t.setShowDeleted(shown);
        const char* verb = st.kind == Statement::Kind::Delete   ? " törölve"
                           : st.kind == Statement::Kind::Recall ? " visszaállítva"
                                                                : " módosítva";
        // Counts the records that matched, including those whose new value equals the old one.
        out_.lines.push_back(std::to_string(recnos.size()) + " rekord" + verb);
    }

    void maintain(const Statement& st) {
        store::Table& t = current();
        // These statements act on the table as a whole, so a table opened for sharing is refused
        // before anything is touched.
        if (!t.exclusive())
            throw RunError("A(z) " + std::string(verbOf(st.kind)) +
                           " utasításhoz a táblát kizárólagosan kell megnyitni (USE " + t.alias() +
                           " EXCLUSIVE).");
        switch (st.kind) {
        case Statement::Kind::Pack: {
            // Taken before packing to tell how many records went: 120 before and 115 after reports
            // 115 records and 5 removed.
            uint32_t before = t.recordCount();
            t.pack();
            out_.lines.push_back(std::to_string(t.recordCount()) + " rekord, " +
                                 std::to_string(before - t.recordCount()) + " eltávolítva");
            break;
        }
        case Statement::Kind::Zap:
            t.zap();
            out_.lines.push_back("0 rekord");
            break;
        case Statement::Kind::AddField:
            if (t.fieldIndex(st.field.name) >= 0)
                throw RunError("A(z) " + t.alias() + " táblában már van " + st.field.name +
                               " nevű mező.");
            t.addField(st.field);
            break;
        case Statement::Kind::Widen: {
            const auto& f = t.field(fieldOf(t, st.field.name));
            // An equal length is refused too: for a field of 30, asking for 30 or 20 fails and 31
            // goes through. Only the length is passed on, not a type or decimals.
            if (st.field.length <= f.length)
                throw RunError("A(z) " + st.field.name + " mező már " + std::to_string(f.length) +
                               " széles: a szélesítéshez nagyobb hossz kell.");
            t.widenField(st.field.name, st.field.length);
            break;
        }
        case Statement::Kind::Reindex:
            t.reindex();
            // One line per index tag, each with the table's record count. A table without tags is
            // reindexed with no lines in the answer.
            for (const auto& tag : t.tagDefs())
                out_.lines.push_back(tag.name + " " + tag.expr + " " +
                                     std::to_string(t.recordCount()));
            break;
        default:
            break;
        }
    }

    store::Session& s_;
    // A reference to the executor's own runner, which may be empty; the Do branch tests it before
    // calling.
    const Executor::ScreenRunner& runScreen_;
    Outcome& out_;
};

} // namespace

// Syntax, run and store errors come back in the outcome instead of being thrown. Exceptions of
// other types pass through to the caller.
Outcome Executor::run(std::string_view text) {
    Outcome out;
    try {
        Statement st = parse(text);
        Run(session_, runScreen_, out)(st);
    } catch (const SyntaxError& e) {
        out.ok = false;
        out.error = e.what();
    } catch (const RunError& e) {
        out.ok = false;
        out.error = e.what();
    } catch (const store::StoreError& e) {
        out.ok = false;
        out.error = store::errorText(e);
    }
    // A failed statement shows only its error, not a half-finished report. closedTables is kept,
    // because tables closed before the failure stay closed.
    if (!out.ok) out.lines.clear();
    return out;
}

} // namespace wz::statements
