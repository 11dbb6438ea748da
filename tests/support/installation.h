#pragma once
// The fixture installation of every test that needs tables: a main directory in a temporary
// folder with DATA and organisation directories, the tables made from the schema, and rows
// written through the demo's table filler, so a fixture names only the tables and values its
// tests are about.
#include "core/schema/schema.h"
#include "core/store/session.h"
#include "demo/table_filler.h"
#include "support/temp_dir.h"

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wz::test {

// Field values of one row, by field name, in the order they are written.
using Fields = std::vector<std::pair<std::string, store::Value>>;

class InstallationBuilder {
public:
    TempDir tmp;

    const std::string& main() const { return tmp.path(); }
    // DATA and an organisation directory ("D" + settling code), made when first asked for.
    std::string data() const { return tmp.mkdir("DATA"); }
    std::string org(std::string_view code = "123456") const {
        return tmp.mkdir("D" + std::string(code));
    }

    // Creates the tables from their definitions in dir (made when missing), overwriting them.
    InstallationBuilder& tables(const std::string& dir, std::initializer_list<const char*> names) {
        std::filesystem::create_directories(dir);
        for (const char* name : names) core::createTable(core::tableDefn(name), path(dir, name));
        return *this;
    }

    // Rows appended to a table of dir in one transaction, kept by finish().
    core::TableFiller rows(const std::string& dir, std::string_view table) const {
        return core::TableFiller(path(dir, table));
    }
    // One row appended to a table of dir.
    void append(const std::string& dir, std::string_view table, const Fields& fields) const {
        core::TableFiller f(path(dir, table));
        f.row();
        for (const auto& [name, value] : fields) f.value(name, value);
        f.finish();
    }

    static std::string path(const std::string& dir, std::string_view table) {
        return core::tablePath(dir, table);
    }
};

} // namespace wz::test
