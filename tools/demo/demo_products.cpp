/*
 * Generates the fund's item list from a seed: the requested number of products, then eight hourly
 * repair fees, then two fixed special items, in that order. Each product takes a family in turn
 * and draws its wording, prices, support and flags from that family's ranges. Amounts are whole
 * numbers in hundredths of a forint, and the rounding steps are chosen so that the percentages
 * taken later come out exact. One random stream feeds everything, so a change in the draws or in
 * the family table alters the later items of the same seed.
 */
#include "demo/demo_products.h"

#include "demo/demo_random.h"

#include <set>

namespace wz::core::demo {
namespace {

// A kind of product: its ISO class, names, packaging, price range (forints) and the
// support percentages the fund gives such products (0 with fixed: a fixed amount).
struct Family {
    char prefix; // '3' aid, '4' dressing
    const char* iso;
    const char* name;
    std::vector<std::string> variants;
    std::vector<std::string> sizes;
    const char* kisz;
    // Whole forints, both ends included. The generator multiplies by 100 before rounding.
    int64_t minPrice, maxPrice;
    std::vector<int> supports; // -1: fixed support
    int afa;
    int customPercent; // chance of a custom-made product
};

// Built on the first call and then kept, so references to its entries stay valid. Position
// matters: item i uses entry i modulo 22, so item 22 is a wheelchair again, and inserting a family
// moves the later ones to other items.
const std::vector<Family>& families() {
    static const std::vector<Family> f = {
        {'3',
         "122203",
         "Kerekesszék",
         {"kézi hajtású", "összecsukható", "könnyített", "aktív", "gyermek", "billenthető"},
         {"40 cm", "42 cm", "44 cm", "46 cm", "48 cm", "50 cm"},
         "1 db",
         60000,
         450000,
         {90, 95, 100, -1},
         5,
         10},
        {'3',
         "122306",
         "Elektromos kerekesszék",
         {"beltéri", "kültéri", "lépcsőjáró", "állítható ülésű"},
         {"M", "L", "XL"},
         "1 db",
         600000,
         1800000,
         {90, 95},
         5,
         20},
        {'3',
         "120306",
         "Könyökmankó",
         {"állítható", "anatómiai markolatú", "ütéscsillapítós", "gyermek"},
         {"S", "M", "L"},
         "1 pár",
         3000,
         12000,
         {50, 70},
         5,
         0},
        {'3',
         "120606",
         "Járókeret",
         {"merev", "összecsukható", "kerekes", "négykerekű, fékes"},
         {"alacsony", "magas"},
         "1 db",
         8000,
         40000,
         {70, 80},
         5,
         0},
        {'3',
         "220603",
         "Hallókészülék",
         {"fül mögötti", "hallójáratba helyezhető", "csontvezetéses", "digitális"},
         {"1 csatornás", "4 csatornás", "8 csatornás", "16 csatornás"},
         "1 db",
         60000,
         350000,
         {-1, 90},
         5,
         0},
        {'3',
         "061212",
         "Térdortézis",
         {"sínes", "rögzítő", "állítható szögű", "csuklós"},
         {"S", "M", "L", "XL"},
         "1 db",
         15000,
         120000,
         {70, 80, 90},
         5,
         25},
        {'3',
         "063303",
         "Gyógycipő",
         {"ortopéd", "diabéteszes", "szandál", "bokarögzítős"},
         {"36-os", "38-as", "40-es", "42-es", "44-es", "46-os"},
         "1 pár",
         25000,
         90000,
         {70, 90},
         5,
         50},
        {'3',
         "040603",
         "Kompressziós harisnya",
         {"térdig érő", "combig érő", "harisnyanadrág", "karharisnya"},
         {"I. osztály", "II. osztály", "III. osztály"},
         "1 pár",
         6000,
         30000,
         {50, 70, 80},
         5,
         15},
        {'3',
         "042409",
         "Vércukorszintmérő tesztcsík",
         {"kódolásmentes", "ketonszint-mérésre is", "nagy kijelzős készülékhez"},
         {"25 db", "50 db", "100 db"},
         "1 doboz",
         3000,
         18000,
         {85, 98},
         27,
         0},
        {'3',
         "093024",
         "Inkontinencia betét",
         {"éjszakai", "nappali", "nadrágpelenka", "szuper nedvszívó"},
         {"S", "M", "L", "XL"},
         "30 db",
         2000,
         9000,
         {80, 98},
         5,
         0},
        {'3',
         "091806",
         "Sztómazsák",
         {"zárt", "üríthető", "urosztómás", "kétrészes"},
         {"25 mm", "40 mm", "57 mm"},
         "30 db",
         8000,
         40000,
         {100, 98},
         5,
         0},
        {'3',
         "043306",
         "Antidecubitus párna",
         {"légkamrás", "gél", "hab", "váltakozó nyomású"},
         {"40x40", "45x45", "50x50"},
         "1 db",
         10000,
         80000,
         {70, 80},
         5,
         0},
        {'3',
         "091203",
         "Szobai WC-szék",
         {"kerekes", "összecsukható", "állítható magasságú"},
         {"normál", "megerősített"},
         "1 db",
         15000,
         45000,
         {50, 70},
         5,
         0},
        {'3',
         "061830",
         "Emlőprotézis",
         {"szilikon", "könnyített", "tapadó"},
         {"2-es", "4-es", "6-os", "8-as"},
         "1 db",
         20000,
         80000,
         {90, 100},
         5,
         30},
        {'3',
         "062418",
         "Alsóvégtag-protézis",
         {"lábszár", "comb", "mikroprocesszoros térdízületű"},
         {"felnőtt", "gyermek"},
         "1 db",
         300000,
         2000000,
         {90, 100},
         5,
         80},
        {'3',
         "093303",
         "Kádülőke",
         {"forgatható", "kádra helyezhető", "zuhanyszék"},
         {"normál", "széles"},
         "1 db",
         8000,
         25000,
         {50, 70},
         27,
         0},
        {'3',
         "042406",
         "Vérnyomásmérő",
         {"felkaros", "csuklós", "beszélő"},
         {"normál mandzsettás", "nagy mandzsettás"},
         "1 db",
         8000,
         25000,
         {50},
         27,
         0},
        {'4',
         "044809",
         "Hidrokolloid kötszer",
         {"vékony", "szegélyes", "sacrum"},
         {"5x5 cm", "10x10 cm", "15x15 cm", "20x20 cm"},
         "10 db",
         2000,
         15000,
         {50, 70, 85},
         5,
         0},
        {'4',
         "044812",
         "Alginát sebfedő",
         {"lap", "tampon", "ezüsttartalmú"},
         {"5x5 cm", "10x10 cm", "2 g"},
         "10 db",
         2500,
         14000,
         {70, 85},
         5,
         0},
        {'4',
         "044815",
         "Habkötszer",
         {"öntapadó", "szilikonos", "sarok", "nem tapadó"},
         {"7,5x7,5 cm", "10x10 cm", "15x15 cm"},
         "5 db",
         3000,
         15000,
         {50, 70, 85},
         5,
         0},
        {'4',
         "044803",
         "Steril gézlap",
         {"8 rétegű", "12 rétegű", "paraffinos"},
         {"5x5 cm", "7,5x7,5 cm", "10x10 cm"},
         "25 db",
         300,
         3000,
         {50, 70},
         27,
         0},
        {'4',
         "044806",
         "Rugalmas pólya",
         {"kötött", "öntapadó", "rövid húzású"},
         {"6 cm", "8 cm", "10 cm", "12 cm"},
         "1 db",
         400,
         2500,
         {50},
         0,
         0},
    };
    return f;
}

// The maker appears in the long name alone. Changing the length of this list can still change
// which maker a given seed picks.
const std::vector<std::string>& makers() {
    static const std::vector<std::string> m = {
        "Medivit", "Ortoflex",     "Sanakor",    "Dunamed",     "Tiszavita",
        "Alfamed", "Bakonyi Orto", "Mecsek-Med", "Hajdú Rehab", "Zemplén Gyógy"};
    return m;
}

// Rounds to the nearest multiple of step, with halves going up: 1234567 with step 1000 becomes
// 1235000. It relies on integer division, so the amount must not be negative and the step must be
// above zero.
int64_t roundTo(int64_t filler, int64_t step) {
    return (filler + step / 2) / step * step;
}

// One repair or maintenance fee: its name and the support percentage that its amount is worked out
// from.
struct Fee {
    const char* name;
    int tbsz;
};

} // namespace

// Returns count plus ten items, so a count of zero still yields the fees and the two special
// items. No two items share a code.
std::vector<FundItem> generateFundItems(uint64_t seed, int count) {
    Random rnd(seed);
    std::vector<FundItem> out;
    // The two fixed codes are reserved before any draw, so a random code can never take one of
    // them.
    std::set<std::string> used = {kFeeItemCode, kCapCorrectionCode};
    // The prefix and eight digits padded with zeros: prefix 3 and the number 4217 give 300004217.
    // A code already in the set is drawn again. The set is shared by products and fees, so both
    // must get their codes here.
    auto newCode = [&](char prefix) {
        for (;;) {
            std::string c(1, prefix);
            int64_t n = rnd.between(0, 99999999);
            std::string digits = std::to_string(n);
            c += std::string(8 - digits.size(), '0') + digits;
            if (used.insert(c).second) return c;
        }
    };
    // Dates as yyyymmdd numbers. The first one is listed three times, which gives it three chances
    // in five against one for each of the others.
    const int32_t validFrom[] = {20250101, 20250101, 20250101, 20240701, 20250301};
    for (int i = 0; i < count; ++i) {
        // Every family in turn, so each kind of product appears whatever the count.
        const Family& fam = families()[size_t(i) % families().size()];
        FundItem it;
        it.cikk = newCode(fam.prefix);
        const std::string& variant = rnd.pick(fam.variants);
        const std::string& size = rnd.pick(fam.sizes);
        const std::string& maker = rnd.pick(makers());
        std::string shortName = std::string(fam.name) + " " + variant + " " + size;
        // The limit counts bytes, and an accented letter takes two in UTF-8. "Elektromos
        // kerekesszék állítható ülésű XL" comes to 48, so the variant is dropped and "Elektromos
        // kerekesszék XL" remains. The long name keeps the variant in either case.
        it.cikknev = shortName.size() <= 40 ? shortName : std::string(fam.name) + " " + size;
        it.teljnev = std::string(fam.name) + ", " + variant + ", " + size + " (" + maker + ")";
        it.kisz = fam.kisz;
        // Rounded to ten forints: a draw of 61234 becomes 6123400 and then 6123000.
        it.far = roundTo(rnd.between(fam.minPrice, fam.maxPrice) * 100, 1000);
        // Between 80 and 100 percent of the price. At 83 percent 6123000 gives 5082090, rounded to
        // 5082000. Because far is already a multiple of the step, the result can reach it but
        // never exceed it.
        it.tbar = roundTo(it.far * rnd.between(80, 100) / 100, 1000);
        int support = rnd.pick(fam.supports);
        if (support < 0) {
            // A fixed support is marked by percentage 0 and carries its value in tbft alone: half
            // to nine tenths of tbar, rounded to whole forints.
            it.tbsz = 0;
            it.tbft = roundTo(it.tbar * rnd.between(50, 90) / 100, 100);
        } else {
            it.tbsz = support;
            // No remainder is lost, since tbar is a multiple of 1000: 85 percent of 5082000 is
            // exactly 4319700.
            it.tbft = it.tbar * support / 100;
        }
        it.afa = rnd.chance(90) ? fam.afa : 0;
        it.rkgy = rnd.chance(60);
        it.rhon = rnd.chance(30);
        it.ruba = rnd.chance(40);
        it.r100 = rnd.chance(25);
        it.r95 = rnd.chance(30);
        // These amounts follow the flags just drawn and are 0 when the flag is off. For a tbar of
        // 5082000 the 95 percent amount is 4827900, again without a remainder.
        it.r100ft = it.r100 ? it.tbar : 0;
        it.r95ft = it.r95 ? it.tbar * 95 / 100 : 0;
        // Six digits from the family, then three and four drawn ones. The lower bounds of 100 and
        // 1000 keep both parts at full width, so the code is 13 characters long.
        it.isokod = std::string(fam.iso) + std::to_string(rnd.between(100, 999)) +
                    std::to_string(rnd.between(1000, 9999));
        // The upper index must follow the length of validFrom, which has five entries.
        it.erv = validFrom[rnd.between(0, 4)];
        it.egyedi = rnd.chance(fam.customPercent);
        out.push_back(std::move(it));
    }
    // Repair and maintenance fees: the labour line of a repair.
    const Fee fees[] = {
        {"Javítási munkadíj - kerekesszék", 90},      {"Karbantartási díj - kerekesszék", 90},
        {"Javítási munkadíj - elektromos kocsi", 90}, {"Karbantartási díj - elektromos kocsi", 90},
        {"Javítási munkadíj - hallókészülék", 100},   {"Javítási munkadíj - ortézis", 90},
        {"Javítási munkadíj - protézis", 100},        {"Javítási munkadíj - gyógycipő", 90},
    };
    // The bound repeats the length of the fees list, so a fee added there needs this number
    // changed as well.
    for (int i = 0; i < 8; ++i) {
        FundItem it;
        // The prefix 3 together with the VAT code 27 below satisfies the test that picks items for
        // prescriptions, so the fees can serve as labour lines.
        it.cikk = newCode('3');
        it.cikknev = fees[i].name;
        it.teljnev = std::string(fees[i].name) + " (óradíj)";
        it.kisz = "1 óra";
        // Both prices are the same and fall on whole hundreds of forints, from 4000 to 12000. A
        // support of 90 percent is therefore exact too.
        it.far = it.tbar = roundTo(rnd.between(4000, 12000) * 100, 10000);
        it.tbsz = fees[i].tbsz;
        it.tbft = it.tbar * it.tbsz / 100;
        it.afa = 27;
        it.rkgy = it.rhon = it.ruba = true;
        // Eleven fixed characters and a two-digit number make 13, the same length as a product's
        // code. The first fee gets 9999999912001.
        it.isokod = "99999999120" + std::string(i < 9 ? "0" : "") + std::to_string(i + 1);
        it.ccs = "0083";
        it.erv = 20250101;
        out.push_back(std::move(it));
    }
    // From here on nothing is drawn, so the last two items are the same for every seed.
    FundItem fee;
    fee.cikk = kFeeItemCode;
    fee.cikknev = "Vénydíj";
    fee.teljnev = "Vényenkénti díj (Eü.kiemelt jogcím)";
    fee.kisz = "1 db";
    // 30000 hundredths, that is 300 forints.
    fee.far = fee.tbar = 30000;
    fee.erv = 20070329;
    out.push_back(fee);
    // No price or support amount is assigned here, so those fields keep whatever FundItem starts
    // with. What marks the item is its fixed code and support code 98.
    FundItem cap;
    cap.cikk = kCapCorrectionCode;
    cap.cikknev = "Térítési díj korrekció 5000 Ft felett";
    cap.teljnev = "5.000 Ft maximált térítési díj miatti korrekciós tétel";
    cap.kisz = "1 db";
    cap.tbsz = 98;
    cap.afa = 5;
    cap.erv = 20090816;
    out.push_back(cap);
    return out;
}

} // namespace wz::core::demo
