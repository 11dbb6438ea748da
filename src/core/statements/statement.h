#pragma once
// One parsed statement of the service language: what it does, on which fields, under which
// condition. The parser builds it, the executor runs it; nothing here touches a table.
#include "core/store/dbf/dbf_file.h"
#include "core/store/dbf/value.h"

#include <memory>
#include <string>
#include <vector>

namespace wz::statements {

// A value in a statement: a literal, or the value of a field of the current record.
struct Operand {
    enum class Kind { Literal, Field };
    Kind kind = Kind::Literal;
    store::Value literal;
    std::string field; // upper case
};

// A condition over the current record: a comparison, EMPTY(field), DELETED(), or NOT / AND /
// OR over conditions.
struct Condition {
    enum class Kind { Compare, Empty, Deleted, Not, And, Or };
    enum class Op { Eq, Ne, Lt, Le, Gt, Ge };
    Kind kind = Kind::Compare;
    Op op = Op::Eq;
    Operand left;
    Operand right;
    std::string field; // EMPTY's field, upper case
    std::unique_ptr<Condition> a;
    std::unique_ptr<Condition> b;
};

struct Assignment {
    std::string field; // upper case
    Operand value;
};

struct Statement {
    enum class Kind {
        Use,       // USE name [EXCLUSIVE]
        Close,     // CLOSE [ALL]
        Structure, // LIST STRUCTURE
        Count,     // COUNT [FOR cond]
        Replace,   // REPLACE f WITH v [, f WITH v]... ALL | FOR cond
        Delete,    // DELETE ALL | FOR cond
        Recall,    // RECALL ALL | FOR cond
        Pack,      // PACK
        Zap,       // ZAP
        AddField,  // ALTER ADD f T(len[,dec])
        Widen,     // ALTER WIDEN f len
        Reindex,   // REINDEX
        Check,     // CHECK
        Do,        // DO screen
    };
    Kind kind = Kind::Close;
    std::string name; // USE's table, DO's screen
    bool exclusive = false;
    bool all = false; // CLOSE ALL
    std::vector<Assignment> assignments;
    std::unique_ptr<Condition> condition; // null: every record
    store::FieldSpec field;               // ALTER ADD / WIDEN (length only)
};

} // namespace wz::statements
