// The store's errors as the user reads them: raised by real tables (a second session holds the
// lock as another workstation would; the locks are per open file, so one process shows it), and
// one Hungarian sentence for every kind of error.
#include "core/startup/error_texts.h"

#include "core/store/session.h"
#include "core/store/store_error.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace wz::core {
namespace {

using store::ErrorCode;

std::string textOf(const std::function<void()>& fails) {
    try {
        fails();
    } catch (const store::StoreError& e) {
        return storeErrorText(e);
    }
    ADD_FAILURE() << "no store error";
    return {};
}

struct OneTable {
    test::TempDir dir;
    std::string path = dir.file("oep.dbf");
    OneTable() { store::Session::createTable(path, {{"NEV", 'C', 5}}); }
};

TEST(ErrorTexts, TablesHeldByAnotherWorkstationSaySoInHungarian) {
    OneTable t;
    store::Session other;
    other.open(t.path, store::openOptions("", "", true));
    store::Session here;
    EXPECT_EQ(textOf([&] { here.open(t.path); }),
              "A tábla kizárólagos használatra meg van nyitva egy másik munkaállomáson. (" +
                  t.path + ")");
    other.closeAll();
    other.open(t.path);
    EXPECT_EQ(textOf([&] { here.open(t.path, store::openOptions("", "", true)); }),
              "A táblát egy másik munkaállomás használja, ezért most nem nyitható meg "
              "kizárólagos használatra. (" +
                  t.path + ")");
}

TEST(ErrorTexts, TextTheCodePageCannotHold) {
    OneTable t;
    store::Session s;
    store::Table& table = s.open(t.path);
    table.appendBlank();
    EXPECT_EQ(textOf([&] { table.replace("nev", std::string("日本")); })
                  .rfind("A szöveg olyan betűt tartalmaz, amelyet a tábla kódlapja nem tud "
                         "tárolni.",
                         0),
              0u);
}

// The value, the field and its width, as a user can act on them.
TEST(ErrorTexts, ANumberTooWideNamesItsField) {
    test::TempDir dir;
    const std::string path = dir.file("forg.dbf");
    store::Session::createTable(path, {{"FMENNY", 'N', 8, 2}});
    store::Session s;
    store::Table& table = s.open(path);
    table.appendBlank();
    EXPECT_EQ(textOf([&] { table.replace("fmenny", store::Decimal(10000000, 2)); }),
              "Az érték (100000.00) nem fér el a(z) FMENNY mezőben (hossza 8,2). (forg.dbf)");
}

TEST(ErrorTexts, EveryKindHasItsOwnHungarianSentence) {
    for (int c = int(ErrorCode::Io); c <= int(ErrorCode::ValueTooWide); ++c) {
        const store::StoreError e(ErrorCode(c), "", "something English");
        const std::string s = storeErrorSentence(e);
        EXPECT_EQ(s.find("English"), std::string::npos) << c;
        EXPECT_EQ(s.back(), '.') << c;
        EXPECT_EQ(storeErrorText(e), s) << "no file, no brackets";
    }
    const std::runtime_error other("Nincs ilyen nap");
    EXPECT_EQ(failureText(other), "Nincs ilyen nap");
}

} // namespace
} // namespace wz::core
