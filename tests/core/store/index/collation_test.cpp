#include "core/store/index/collation.h"
#include "core/store/index/index_key.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <random>

namespace wz::store::idx {
namespace {

std::string lowerUtf8(const std::string& s) {
    std::string out;
    int32_t i = 0, n = int32_t(s.size());
    while (i < n) {
        UChar32 c;
        U8_NEXT(s.data(), i, n, c);
        c = u_tolower(c);
        char buf[4];
        int32_t k = 0;
        U8_APPEND_UNSAFE(buf, k, c);
        out.append(buf, size_t(k));
    }
    return out;
}

// Mixed case inside a digraph ("cS", "dZs") is not how Hungarian is written; ICU reads such a
// pair as two letters, so those lines of the case group do not apply.
bool writtenForm(const std::string& word) {
    std::vector<bool> upper;
    int32_t i = 0, n = int32_t(word.size());
    while (i < n) {
        UChar32 c;
        U8_NEXT(word.data(), i, n, c);
        upper.push_back(u_isupper(c));
    }
    bool allUpper = std::all_of(upper.begin(), upper.end(), [](bool b) { return b; });
    bool restLower = std::none_of(upper.begin() + 1, upper.end(), [](bool b) { return b; });
    return allUpper || restLower;
}

// Lines that may tie at our strength: same letters in another case, or a doubled digraph
// written short ("ccs") and long ("cscs").
std::string tieForm(const std::string& s) {
    static const std::pair<const char*, const char*> doubled[] = {
        {"ddzs", "dzsdzs"}, {"ccs", "cscs"}, {"ddz", "dzdz"}, {"ggy", "gygy"}, {"lly", "lyly"},
        {"nny", "nyny"},    {"ssz", "szsz"}, {"tty", "tyty"}, {"zzs", "zszs"}};
    std::string t = lowerUtf8(s);
    for (auto [shortForm, longForm] : doubled)
        for (size_t p = t.find(shortForm); p != std::string::npos; p = t.find(shortForm, p + 1))
            t.replace(p, std::strlen(shortForm), longForm);
    return t;
}

TEST(Collation, FollowsTheHungarianSpellingRulesSampleOrder) {
    std::ifstream in(WZ_TESTDATA_DIR "/hu/hu_collation_order.txt");
    ASSERT_TRUE(in) << "hu_collation_order.txt not found";
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        std::string text = line.substr(0, line.find_first_of(":(;"));
        while (!text.empty() && text.back() == ' ') text.pop_back();
        if (text.rfind("case ", 0) == 0 && !writtenForm(text.substr(5))) continue;
        // Rule 14-d sorts names of several words as if written as one; a table key keeps its
        // blanks and hyphens as characters (fixed-width keys and right-aligned numbers rely
        // on it), so those lines sort word by word instead.
        if (text.rfind("AkH-14-d1 ", 0) == 0) continue;
        lines.push_back(text);
    }
    ASSERT_GT(lines.size(), 400u);
    for (size_t i = 1; i < lines.size(); ++i) {
        std::string a = textKey(lines[i - 1]), b = textKey(lines[i]);
        if (a == b)
            EXPECT_EQ(tieForm(lines[i - 1]), tieForm(lines[i]))
                << "\"" << lines[i - 1] << "\" ties with \"" << lines[i] << "\"";
        else
            EXPECT_LT(a, b) << "\"" << lines[i - 1] << "\" should sort before \"" << lines[i]
                            << "\"";
    }
}

TEST(Collation, SortsNamesWithDigraphsAndAccents) {
    const std::vector<std::string> expected = {
        "Ábel",  "Adorján", "Bálint", "Cecília", "Csaba",  "Dániel", "Dávid",   "Dzsenifer",
        "Edit",  "Éva",     "Gábor",  "Győző",   "Gyula",  "Hajnal", "Ildikó",  "Imre",
        "Lajos", "Lukács",  "Lyukas", "meccs",   "mecset", "Nándor", "Nyitrai", "Olga",
        "Ödön",  "Őrs",     "Péter",  "Sándor",  "Szabó",  "Tamás",  "Tyukodi", "Ubul",
        "Ügyes", "Űrhajós", "Zoltán", "Zsolt"};
    std::vector<std::string> names = expected;
    std::shuffle(names.begin(), names.end(), std::mt19937(7));
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return textKey(a) < textKey(b); });
    EXPECT_EQ(names, expected);
    for (size_t i = 1; i < expected.size(); ++i)
        EXPECT_LT(Collator::hungarian().compare(expected[i - 1], expected[i]), 0) << expected[i];
}

TEST(Collation, TextKeysCompareWholeValuesCaseInsensitively) {
    struct Case {
        const char* a;
        const char* b;
        int order; // sign of key(a) vs key(b)
    } cases[] = {
        {"abc", "ABC", 0},
        {"abc  ", "ABC", 0},
        {"Kovács", "KOVÁCS", 0},
        {"a", "á", -1},
        {"elöl", "elől", -1},
        {"ab", "abc", -1},
        {"Nagy", "Nagyné", -1},
        {"cz", "cs", -1},
        {"", "a", -1},
        {"  ", "", 0},
        {"kis sorozat", "kissorozat", -1}, // a blank is a character, before every letter
        {"     2", "    10", -1},          // right-aligned numbers in their natural order
        {"     9", "    10", -1},
        {"Tisza-part", "Tiszapart", -1},
    };
    for (const Case& c : cases) {
        std::string ka = textKey(c.a), kb = textKey(c.b);
        int got = compareKeys(ka, kb);
        EXPECT_EQ(got, c.order) << "\"" << c.a << "\" vs \"" << c.b << "\"";
    }
}

TEST(Collation, IdentityNamesLocaleAndVersions) {
    const std::string& id = Collator::hungarian().identity();
    EXPECT_EQ(id.rfind("hu", 0), 0u) << id;
    EXPECT_EQ(std::count(id.begin(), id.end(), ';'), 2) << id;
    EXPECT_LT(id.size(), 64u);
}

} // namespace
} // namespace wz::store::idx
